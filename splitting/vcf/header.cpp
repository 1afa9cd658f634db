/*
 * Splits a VCF header into a block of meta lines and a list of sample names, and builds headers
 * for new files from such blocks. HeaderReader::take() is fed one line at a time until it returns
 * true; the free functions then work on the finished block as plain text. Merging gives each line
 * an identity of key and ID and keeps the text of the first input that has it.
 */
#include "header.h"

#include "vcfline.h"

#include <QHash>

namespace {

const char columnHeaderPrefix[] = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\t";

// The value of field name in a ##KEY=<...> line; empty where it has none.
QByteArray structuredField(const QByteArray &line, const char *name)
{
    const QByteArray field = QByteArray(name) + '=';
    for (qsizetype at = line.indexOf(field); at >= 0; at = line.indexOf(field, at + 1)) {
        // A hit counts only right after '<' or ',': for "ID=", the one inside "<GRID=7" is passed
        // over, as an 'R' stands before it.
        if (at > 0 && (line.at(at - 1) == '<' || line.at(at - 1) == ',')) {
            const qsizetype start = at + field.size();
            qsizetype end = start;
            while (end < line.size() && line.at(end) != ',' && line.at(end) != '>')
                ++end;
            return line.mid(start, end - start);
        }
    }
    return QByteArray();
}

// What identifies a meta line for merging: its key and, for ##KEY=<...>
// lines, its ID ("INFO\tDP"); empty for lines that are not ##key=.
QByteArray metaIdentity(const QByteArray &line)
{
    const qsizetype equals = line.indexOf('=');
    // An '=' at index 2 would leave an empty key, and a line without '=' gives -1, so both fall
    // under the limit of 3.
    if (!line.startsWith("##") || equals < 3)
        return QByteArray();
    const QByteArray key = line.mid(2, equals - 2);
    if (line.mid(equals + 1, 1) != "<")
        return key;
    return key + '\t' + structuredField(line, "ID");
}

// Whether two definitions of one INFO or FORMAT tag disagree on what a value is.
bool definitionsDiffer(const QByteArray &earlier, const QByteArray &later)
{
    if (!later.startsWith("##INFO=") && !later.startsWith("##FORMAT="))
        return false;
    return structuredField(earlier, "Number") != structuredField(later, "Number")
        || structuredField(earlier, "Type") != structuredField(later, "Type");
}

} // namespace

bool HeaderReader::take(const char *line, size_t size)
{
    if (size >= 2 && line[0] == '#' && line[1] == 'C') {
        if (lines == 0)
            headerBlock = "\n";
        const QList<QByteArray> fields = QByteArray::fromRawData(line, qsizetype(size)).split('\t');
        // Copies the bytes, as fields borrows the caller's line and the names must outlive it.
        for (qsizetype i = fixedColumns; i < fields.size(); ++i)
            names.append(QByteArray(fields.at(i).constData(), fields.at(i).size()));
        return true;
    }
    headerBlock.append(line, qsizetype(size)).append('\n');
    ++lines;
    return false;
}

QByteArray sampleHeader(const QByteArray &block, const QByteArray &sampleName)
{
    return block + columnHeaderPrefix + sampleName + '\n';
}

QList<QByteArray> declaredContigs(const QByteArray &block)
{
    static const QByteArray prefix = "##contig=<ID=";
    QList<QByteArray> contigs;
    // The LF in the search ties the prefix to the start of a line; the block's first line has no
    // LF before it and is tested apart.
    for (qsizetype at = block.startsWith(prefix) ? 0 : block.indexOf("\n" + prefix); at >= 0;
         at = block.indexOf("\n" + prefix, at + 1)) {
        const qsizetype start = at + (block.at(at) == '\n' ? 1 : 0) + prefix.size();
        qsizetype end = start;
        while (end < block.size() && block.at(end) != ',' && block.at(end) != '>' && block.at(end) != '\n')
            ++end;
        contigs.append(block.mid(start, end - start));
    }
    return contigs;
}

QByteArray mergedHeaderBlock(const QList<QByteArray> &blocks, QByteArray &conflict, int &conflictInput)
{
    QByteArray merged = blocks.value(0);
    QList<QByteArray> lines = merged.split('\n');
    QHash<QByteArray, qsizetype> byIdentity;
    // With a repeated identity the last line's index stays, so later inputs are compared with that
    // one. Empty identities go in too but are never looked up.
    for (qsizetype i = 0; i < lines.size(); ++i)
        byIdentity.insert(metaIdentity(lines.at(i)), i);
    for (qsizetype input = 1; input < blocks.size(); ++input) {
        for (const QByteArray &line : blocks.at(input).split('\n')) {
            const QByteArray identity = metaIdentity(line);
            if (identity.isEmpty())
                continue;
            if (const auto found = byIdentity.constFind(identity); found != byIdentity.cend()) {
                if (definitionsDiffer(lines.at(*found), line)) {
                    conflict = line;
                    conflictInput = int(input);
                    return QByteArray();
                }
                continue;
            }
            // The index is taken before the append, so it is that of the new line. A third input
            // is thus checked against lines the second one added.
            byIdentity.insert(identity, lines.size());
            lines.append(line);
            // A block without lines is a single LF.
            if (merged == "\n")
                merged.clear();
            merged.append(line).append('\n');
        }
    }
    return merged;
}
