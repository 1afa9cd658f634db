#ifndef WRITTENTEXTS_H
#define WRITTENTEXTS_H

#include "split.h"

#include <QList>
#include <QString>
#include <QStringList>

// The words of what a run wrote, file by file.

// Whether any of the files has its genotypes counted.
bool hasGenotypeCounts(const QList<WrittenFile> &files);
// A table's headings: file, samples, data lines, index, and with genotypes
// the lines with an ALT, het, hom ALT and missing counts.
QStringList writtenFileHeadings(bool genotypes);
// One file's row under those headings; "" in a count its file lacks.
QStringList writtenFileCells(const WrittenFile &file, bool genotypes);
// "3 files", "1 file".
QString writtenFilesText(qsizetype count);
// "3 files, 4,200 data lines in all" for the dialog's heading.
QString writtenTotalsText(const QList<WrittenFile> &files);

#endif // WRITTENTEXTS_H
