#ifndef WRITTENTEXTS_H
#define WRITTENTEXTS_H

#include "split.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The words of what a run wrote, file by file.

struct ResultCell
{
    QString text;     // as shown: "12,345"
    QString tsvText;  // as saved: "12345"
    QVariant number;  // what the cell sorts and charts by; null for a name or a count the file lacks
};

// A row per file: file, samples, data lines and index, then its samples'
// het, hom ALT and missing genotypes, ts/tv, singletons and mean depth as
// bcftools stats counts them when the run counted them (else its genotype
// counts when it has those).
struct ResultTable
{
    QStringList headings;
    QList<QList<ResultCell>> rows;
    QList<int> measureColumns;  // those a chart can show: the counts of the samples
};

ResultTable resultTable(const QList<WrittenFile> &files, const QList<CountedSample> &samples);
// Headings then rows, tab-separated, as saved.
QByteArray resultTableTsv(const ResultTable &table);
// "3 files", "1 file".
QString writtenFilesText(qsizetype count);
// "3 files, 4,200 data lines in all" for the dialog's heading.
QString writtenTotalsText(const QList<WrittenFile> &files);

#endif // WRITTENTEXTS_H
