#ifndef SELECTIONTEXTS_H
#define SELECTIONTEXTS_H

#include "regions.h"
#include "sampleplan.h"

#include <QByteArray>

// Why a choice of regions or samples is refused, the same in the window and
// on the command line. Bytes, since they quote what the user gave.

// "malformed region 1:0-5: positions start at 1"; list: the text as given,
// bedFile: read as a BED file.
QByteArray regionProblemText(const RegionProblem &problem, const QByteArray &list, bool bedFile);
// "s.txt line 3: not one new name per sample: A,B x"
QByteArray samplesFileProblemText(const QByteArray &path, const SamplesFileProblem &problem);

#endif // SELECTIONTEXTS_H
