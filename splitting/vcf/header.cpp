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
