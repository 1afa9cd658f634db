/*
 * Collects the header of a VCF file line by line and builds from it the header of a file for one
 * sample; take() needs the lines in order, without their LF, until it returns true.
 */
#include "header.h"

#include "vcfline.h"

namespace {

const char columnHeaderPrefix[] = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\t";

} // namespace

bool HeaderReader::take(const char *line, size_t size)
{
    if (size >= 2 && line[0] == '#' && line[1] == 'C') {
        if (lines == 0)
            headerBlock = "\n";
        const QList<QByteArray> fields = QByteArray::fromRawData(line, qsizetype(size)).split('\t');
        // The names are copied because the line belongs to the caller and may be gone when they
        // are read.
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
    for (qsizetype at = block.startsWith(prefix) ? 0 : block.indexOf("\n" + prefix); at >= 0;
         at = block.indexOf("\n" + prefix, at + 1)) {
        // at is 0 or the LF before the prefix, which is stepped over;
        // ##contig=<ID=chr1,length=100> gives chr1.
        const qsizetype start = at + (block.at(at) == '\n' ? 1 : 0) + prefix.size();
        qsizetype end = start;
        while (end < block.size() && block.at(end) != ',' && block.at(end) != '>' && block.at(end) != '\n')
            ++end;
        contigs.append(block.mid(start, end - start));
    }
    return contigs;
}
