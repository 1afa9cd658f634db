/*
 * Reads the tag definitions and filter names out of a header block into lists, in header order, so
 * that later lookups need no header text. The constructor fills the lists and the queries just
 * read them. A tag defined twice stays in its list twice: find() takes the later one, while
 * names() gives the name once.
 */
#include "headertags.h"

namespace {

// The value of key= in a ##KEY=<...> line.
QByteArray attribute(const QByteArray &line, const char *key)
{
    const QByteArray wanted = QByteArray(key) + '=';
    // Steps from attribute to attribute. Without a '<' the index is -1 + 1 = 0, which ends the
    // loop at once.
    for (qsizetype at = line.indexOf('<') + 1; at > 0 && at < line.size();) {
        qsizetype end = line.indexOf(',', at);
        // The last attribute has no ',' after it and runs to the line's last '>'; without one, end
        // stays -1 and the loop breaks.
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

TagDefinition definition(const QByteArray &line)
{
    return {attribute(line, "ID"), attribute(line, "Number"), attribute(line, "Type")};
}

} // namespace

HeaderTags::HeaderTags(const QByteArray &block)
{
    filterNames.append("PASS");
    for (const QByteArray &line : block.split('\n')) {
        if (line.startsWith("##INFO=<"))
            infoTags.append(definition(line));
        else if (line.startsWith("##FORMAT=<"))
            formatTags.append(definition(line));
        else if (line.startsWith("##FILTER=<") && !filterNames.contains(attribute(line, "ID")))
            filterNames.append(attribute(line, "ID"));
    }
}

const TagDefinition *HeaderTags::find(const QList<TagDefinition> &tags, const QByteArray &id)
{
    // The last definition wins, as htslib reads a header.
    for (auto tag = tags.crbegin(); tag != tags.crend(); ++tag) {
        if (tag->id == id)
            return &*tag;
    }
    return nullptr;
}

QList<QByteArray> HeaderTags::names(const QList<TagDefinition> &tags, const QByteArray &prefix)
{
    QList<QByteArray> list;
    for (const TagDefinition &tag : tags) {
        if (!list.contains(prefix + tag.id))
            list.append(prefix + tag.id);
    }
    return list;
}
