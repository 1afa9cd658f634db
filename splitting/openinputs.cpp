/*
 * Opens a run's inputs one by one and gives up at the first that does not fit. openRunInputs() has
 * openInputHeader() open each path and read its header, compares the samples with the first
 * input's, and merges the header blocks once all are open. A stop is not a failure: it comes back
 * as an empty Failure with the stopped flag set, so a caller must look at both.
 */
#include "openinputs.h"

#include "split.h"

#include <cerrno>

namespace {

Failure failure(Failure::Kind kind, const QByteArray &path, int code = 0)
{
    Failure why;
    why.kind = kind;
    why.path = path;
    why.code = code;
    return why;
}

InputReading inputReading(const SplitLimits &limits)
{
    InputReading reading;
    // A limit of 0 leaves the default in place.
    if (limits.readAheadSize > 0)
        reading.gzip.bufferSize = limits.readAheadSize;
    if (limits.readAheadFrom > 0)
        reading.gzip.threadFrom = limits.readAheadFrom;
    if (limits.chunkSize > 0)
        reading.chunkSize = limits.chunkSize;
    return reading;
}

RegionChoice regionChoice(const LineChoice &lines)
{
    // Only targets can be excluded, so exclude is fixed to false here.
    return {lines.selectRegions, lines.regions, lines.regionsOverlap, false};
}

RegionChoice targetChoice(const LineChoice &lines)
{
    return {lines.selectTargets, lines.targets, lines.targetsOverlap, lines.excludeTargets};
}

// The reader's failure, naming path; none when it has not failed.
Failure readFailure(const OpenedInput &input, const QByteArray &path)
{
    const LineReader &lines = *input.lines;
    return lines.failed() ? failure(Failure::Kind::ReadInput, path, lines.errorCode()) : Failure();
}

Failure tooFewSamples(const OpenedInput &input, const QByteArray &path)
{
    // A read error takes precedence over the sample count.
    if (const Failure why = readFailure(input, path))
        return why;
    Failure why = failure(Failure::Kind::TooFewSamples, path);
    why.count = input.header.sampleNames().size();
    return why;
}

// The first sample of later that is not the first input's, at its place.
Failure samplesDiffer(const QList<QByteArray> &first, const QList<QByteArray> &later, const QByteArray &path)
{
    // Runs to the end of the longer list, so a missing or extra sample is a difference too. With
    // A, B first and A, B, C later, count is 3 and subject C; with only A later, count is 2 and
    // subject is empty, as value() gives past the end.
    for (qsizetype i = 0; i < std::max(first.size(), later.size()); ++i) {
        if (i >= first.size() || i >= later.size() || first.at(i) != later.at(i)) {
            Failure why = failure(Failure::Kind::SamplesDiffer, path);
            why.count = i + 1;
            why.subject = later.value(i);
            return why;
        }
    }
    return Failure();
}

} // namespace

Failure openInputHeader(FileSystem &fileSystem, const QByteArray &path, const SplitRequest &request,
                        const StopCheck &stop, OpenedInput &input, bool &stopped)
{
    Opening<OpenedInput> opening = openInput(fileSystem, path, regionChoice(request.lines),
                                             targetChoice(request.lines), stop, inputReading(request.limits));
    if (opening.failure != 0) {
        stopped = opening.failure == ECANCELED;
        return stopped ? Failure() : failure(Failure::Kind::OpenInput, path, opening.failure);
    }
    input = std::move(opening.source);
    if (input.headerFound)
        return Failure();
    // The order matters: a read error or a stop also leaves the header unfound, and only when
    // neither came did the input itself lack the column line.
    if (const Failure why = readFailure(input, path))
        return why;
    stopped = input.lines->stopped();
    if (stopped)
        return Failure();
    Failure why = failure(Failure::Kind::NoColumnLine, path);
    why.count = -1;
    return why;
}

Failure openRunInputs(FileSystem &fileSystem, const SplitRequest &request, const StopCheck &stop, RunInputs &opened)
{
    const QList<QByteArray> paths = QList<QByteArray>{request.inputPath} + request.moreInputPaths;
    QList<QByteArray> blocks;
    for (const QByteArray &path : paths) {
        OpenedInput input;
        if (const Failure why = openInputHeader(fileSystem, path, request, stop, input, opened.stopped))
            return why;
        // Must come before the samples are counted: after a stop the header may be unread.
        if (opened.stopped)
            return Failure();
        if (input.header.sampleNames().size() < 2)
            return tooFewSamples(input, path);
        if (!opened.inputs.empty()) {
            if (const Failure why = samplesDiffer(opened.inputs.front().header.sampleNames(), input.header.sampleNames(), path))
                return why;
        }
        // Taken before input is moved away, and in the order of paths, which lets conflictInput
        // pick the path below.
        blocks.append(input.header.block());
        opened.inputs.push_back(std::move(input));
    }
    QByteArray conflict;
    int conflictInput = 0;
    opened.headerBlock = mergedHeaderBlock(blocks, conflict, conflictInput);
    // An empty merged block is the sign that a definition conflicts.
    if (opened.headerBlock.isEmpty()) {
        Failure why = failure(Failure::Kind::TagDefinitionDiffers, paths.at(conflictInput));
        why.subject = conflict;
        return why;
    }
    return Failure();
}
