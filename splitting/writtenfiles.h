#ifndef WRITTENFILES_H
#define WRITTENFILES_H

#include "split.h"

#include <vector>

class SampleFileSet;
struct FileTally;

// What each of the files holds as the run ends: names in the directory, the
// samples of its column line, the lines written, the index kept, and with
// counted the genotypes.
QList<WrittenFile> writtenFiles(const SampleFileSet &files, const SamplePlan &plan,
                                const std::vector<FileTally> &tallies, bool counted);

// summary.tsv: a header line, then one line per file: file, samples (comma-
// separated), lines, alt_lines, het, hom_alt, missing. A stopped run's
// begins with a '#' line that says so.
QByteArray summaryTable(const QList<WrittenFile> &files, bool stopped);

#endif // WRITTENFILES_H
