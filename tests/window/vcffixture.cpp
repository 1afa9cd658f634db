/*
 * Generates VCF text purely from line and sample indexes, so any line can be rebuilt without
 * storing it. The multi-sample input and the expected single-sample output share the same helpers
 * for header, fixed columns and sample fields, so a change to one of these shows on both sides.
 * The stored line count bounds only the whole-file methods.
 */
#include "vcffixture.h"

#include <QFile>

namespace {

const char columnNames[] = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";

} // namespace

VcfFixture::VcfFixture(int sampleCount, int lineCount)
    : samples(sampleCount)
    , lines(lineCount)
{
}

QByteArray VcfFixture::headerLines() const
{
    return "##fileformat=VCFv4.2\n"
           "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n";
}

QByteArray VcfFixture::head() const
{
    QByteArray text = headerLines() + columnNames;
    for (int sample = 0; sample < samples; ++sample)
        text += '\t' + sampleName(sample).toUtf8();
    return text + '\n';
}

// Index 100 gives position 1100, ID rs100 and DP=3, as 100 % 97 is 3.
QByteArray VcfFixture::fixedColumns(int index) const
{
    return "20\t" + QByteArray::number(1000 + index) + "\trs" + QByteArray::number(index)
        + "\tA\tG\t50\tPASS\tDP=" + QByteArray::number(index % 97) + "\tGT";
}

// Distinct per line and sample, so a misplaced field shows.
QByteArray VcfFixture::sampleField(int index, int sample) const
{
    return QByteArray::number(index % 2) + '|' + QByteArray::number(sample % 2) + ':'
        + QByteArray::number(index) + '.' + QByteArray::number(sample);
}

QByteArray VcfFixture::dataLine(int index) const
{
    QByteArray line = fixedColumns(index);
    for (int sample = 0; sample < samples; ++sample)
        line += '\t' + sampleField(index, sample);
    return line + '\n';
}

bool VcfFixture::writeTo(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A negative result from write ends the loop at the first failure; with a line count of 0 only
    // the head is written.
    bool written = file.write(head()) >= 0;
    for (int index = 0; index < lines && written; ++index)
        written = file.write(dataLine(index)) >= 0;
    // Flushing here lets an error in writing buffered data reach the result.
    return written && file.flush();
}

QString VcfFixture::sampleName(int sample) const
{
    // Indexes start at 0 but names at 1, so sample 0 is S1.
    return QStringLiteral("S%1").arg(sample + 1);
}

QByteArray VcfFixture::expectedHead(int sample) const
{
    return headerLines() + columnNames + '\t' + sampleName(sample).toUtf8() + '\n';
}

QByteArray VcfFixture::expectedDataLine(int index, int sample) const
{
    return fixedColumns(index) + '\t' + sampleField(index, sample) + '\n';
}

QByteArray VcfFixture::expectedSampleFile(int sample) const
{
    QByteArray text = expectedHead(sample);
    for (int index = 0; index < lines; ++index)
        text += expectedDataLine(index, sample);
    return text;
}
