#ifndef OUTPUTCHECK_H
#define OUTPUTCHECK_H

#include "failure.h"
#include "filesystem.h"
#include "runshape.h"
#include "sampleplan.h"
#include "samplenames.h"
#include "split.h"

#include <QByteArray>

// What refuses a run once its files are planned, before its first data line
// and before anything is made. The run and its plan (planSplit()) both ask
// here, so a plan foresees every refusal the run checks for: BCF files need
// ##contig lines in filesHeader (the files' header lines) and headers htslib
// takes; then the folder and its first file must be possible to make
// (planFolder(), which also names the files).
Failure checkRunOutput(FileSystem &fileSystem, const SplitRequest &request, const OutputKind &kind,
                       const QByteArray &filesHeader, const SamplePlan &plan, PlannedFolder &planned);

#endif // OUTPUTCHECK_H
