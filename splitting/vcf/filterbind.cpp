// What the header says of the tags an expression names: bare tags become
// INFO/ or FMT/ tags, INFO tags learn whether bcftools reads their missing
// values as missing.

#include "filterexpr.h"

#include <QList>

namespace {

struct Declaration
{
    bool found = false;
    QByteArray number;
    QByteArray type;
};

// The value of key= in a ##INFO=<...> or ##FORMAT=<...> line.
QByteArray attribute(const QByteArray &line, const char *key)
{
    const QByteArray wanted = QByteArray(key) + '=';
    for (qsizetype at = line.indexOf('<') + 1; at > 0 && at < line.size();) {
        qsizetype end = line.indexOf(',', at);
        if (end < 0)
            end = line.lastIndexOf('>');
        if (end < at)
            break;
        if (line.mid(at, wanted.size()) == wanted)
            return line.mid(at + wanted.size(), end - at - wanted.size());
        at = end + 1;
    }
    return QByteArray();
}

Declaration declared(const QByteArray &header, const char *kind, const QByteArray &tag)
{
    Declaration declaration;
    const QByteArray prefix = QByteArray("##") + kind + "=<";
    for (const QByteArray &line : header.split('\n')) {
        if (line.startsWith(prefix) && attribute(line, "ID") == tag) {
            declaration.found = true;
            declaration.number = attribute(line, "Number");
            declaration.type = attribute(line, "Type");
        }
    }
    return declaration;
}

} // namespace

bool FilterExpression::bindHeader(const QByteArray &header, QByteArray &tag, bool &ambiguous)
{
    ambiguous = false;
    // Children come before their parents: each node sees its operands bound.
    for (Node &node : nodes) {
        if (node.left >= 0) {
            node.sampleLevel = nodes[size_t(node.left)].sampleLevel
                || (node.right >= 0 && nodes[size_t(node.right)].sampleLevel);
            continue;
        }
        if (node.kind != Kind::Tag && node.kind != Kind::Info)
            continue;
        const Declaration info = declared(header, "INFO", node.tag);
        if (node.kind == Kind::Tag) {
            const bool format = declared(header, "FORMAT", node.tag).found;
            if (info.found == format) {
                tag = node.tag;
                ambiguous = format;
                return false;
            }
            node.kind = format ? Kind::Format : Kind::Info;
            node.sampleLevel = format;
        }
        node.integerVector = info.type == "Integer" && info.number != "1";
    }
    return true;
}
