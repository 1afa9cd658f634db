#ifndef HEADER_H
#define HEADER_H

#include <QByteArray>
#include <QList>

// Takes the lines of a VCF file up to its column line (the first that starts
// with "#C"): the header block before it, and the sample names from its
// fields 10 onwards.
class HeaderReader
{
public:
    // Returns true for the column line, which ends the header.
    bool take(const char *line, size_t size);

    // The lines before the column line, each ended by LF; a single LF when
    // there are none (a sample file's header is never empty).
    const QByteArray &block() const { return headerBlock; }
    qint64 lineCount() const { return lines; }
    const QList<QByteArray> &sampleNames() const { return names; }

private:
    QByteArray headerBlock;
    qint64 lines = 0;
    QList<QByteArray> names;
};

// The IDs of the block's ##contig lines, in order.
QList<QByteArray> declaredContigs(const QByteArray &block);

// The header of several inputs read as one, as `bcftools concat` merges
// them: the first's lines, and after them each later input's ##KEY=<ID=...>
// line whose KEY and ID none has yet, and each ##key=value line whose key
// none has. Returns the block, or an empty one when a later input defines an
// INFO or FORMAT tag with another Number or Type than an earlier one: then
// conflict is that later line.
QByteArray mergedHeaderBlock(const QList<QByteArray> &blocks, QByteArray &conflict, int &conflictInput);

// The header part of one sample's file: the block and the column line that
// names only that sample.
QByteArray sampleHeader(const QByteArray &block, const QByteArray &sampleName);

#endif // HEADER_H
