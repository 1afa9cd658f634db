#ifndef OPENINPUTS_H
#define OPENINPUTS_H

#include "failure.h"
#include "inputopener.h"

#include <QByteArray>
#include <QList>

#include <vector>

struct SplitRequest;

// A run's inputs, open at their first data lines, and the header they make
// together (mergedHeaderBlock()).
struct RunInputs
{
    std::vector<OpenedInput> inputs;
    QByteArray headerBlock;
    bool stopped = false;  // a stop came while they were opened
};

// Opens path as the request reads its inputs, up to its first data line.
// Returns why it has no column line (OpenInput, ReadInput, NoColumnLine),
// naming it; none, with stopped, when a stop came first.
Failure openInputHeader(FileSystem &fileSystem, const QByteArray &path, const SplitRequest &request,
                        const StopCheck &stop, OpenedInput &input, bool &stopped);

// The request's inputs in order. Each must have a column line naming two
// samples or more; later ones the same samples in the same order as the
// first, and tags defined as it defines them. Returns why not, naming the
// input; nothing is created before.
Failure openRunInputs(FileSystem &fileSystem, const SplitRequest &request, const StopCheck &stop, RunInputs &opened);

#endif // OPENINPUTS_H
