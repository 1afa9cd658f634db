#ifndef INDEXSTEP_H
#define INDEXSTEP_H

#include "split.h"

#include "indexfilewriter.h"
#include "inmemoryindex.h"
#include "samplefiles.h"
#include "tabixinterval.h"

#include <QByteArray>

#include <vector>

// One index per sample file, built as its lines are written: .csi when
// asked for, else .tbi, which positions seen later may still rule out; a
// BCF file's .csi when bcf.
std::vector<InMemoryIndex> inMemoryIndexesFor(int fileCount, const QByteArray &header, OutputFiles::Index asked,
                                              bool bcf, IndexBudget &budget);

// Indexes every file, or none when the lines do not allow it or a stop
// comes first: a partial set would look like a finished run. The indexes
// built while writing serve unless the positions came to need .csi late;
// told tells how far the step has come.
SplitOutcome::NotIndexed indexFiles(SampleFileSet &files, const TabixCheck &tabix, std::vector<InMemoryIndex> &built,
                                    const TabixIntervals &intervals, OutputFiles::Index asked, IndexFileWriter &writer,
                                    IndexThreads threads, const StopCheck &stop, const IndexStepTold &told);

#endif // INDEXSTEP_H
