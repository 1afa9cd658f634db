#include "progressmeter.h"

#include "inmemoryindex.h"
#include "linescreen.h"
#include "scatter.h"

#include <algorithm>

namespace {

// The writing's pace over this long sets the index step's part.
constexpr std::chrono::milliseconds paceMeasured{300};
// What reading a file again for its index takes on one thread, in bytes of
// its lines a second, as htslib did on the machine measured.
constexpr double rereadBytesPerSecond = 250e6;

struct Given
{
    double writtenShare = 1;  // of the bytes given, those no longer in a buffer
    double bytes = 0;
};

Given givenSoFar(const SampleGroup &group)
{
    double handedOn = 0;
    double waiting = 0;
    for (const OutputFile &file : group.files) {
        handedOn += double(file.bytesHandedOn());
        waiting += double(file.bytesWaiting());
    }
    return {handedOn + waiting > 0 ? handedOn / (handedOn + waiting) : 1.0, handedOn + waiting};
}

} // namespace

ProgressMeter::ProgressMeter(PassListener &listener, qint64 inputSize, int fileCount, IndexStepForeseen indexStep)
    : reporter([&listener](qint64 done, qint64 total) { listener.progressed(done, total); }, inputSize)
    , scale(inputSize)
    , fileCount(fileCount)
    , indexStep(indexStep)
    , started(Clock::now())
    , scaled(indexStep.seconds <= 0)
{
}

void ProgressMeter::update(qint64 readInPass, const SampleGroup &group)
{
    const auto now = Clock::now();
    if (scale.whole() <= 0 || !reporter.due(now) || (!scaled && now - started < paceMeasured))
        return;
    const double read = double(std::min(readInPass, scale.whole())) / double(scale.whole());
    const Given given = givenSoFar(group);
    if (read > 0)
        fileBytesForeseen = given.bytes / double(group.files.size()) / read;
    send(now, ProgressScale::writingShare(group.first, int(group.files.size()), read * given.writtenShare, fileCount));
}

void ProgressMeter::passDone(const SampleGroup &group)
{
    const auto now = Clock::now();
    if (scaled && !reporter.due(now))
        return;
    send(now, ProgressScale::writingShare(group.last(), 0, 0.0, fileCount));
}

void ProgressMeter::finish()
{
    send(Clock::now(), 1.0);
    if (timed)
        scale.setWrittenAt(reporter.told());
}

void ProgressMeter::send(Clock::time_point now, double share)
{
    if (!scaled)
        setScale(now, share);
    const qint64 bar = barAt(now, share);
    if (reporter.told() == 0 && bar > 0) {
        scale.setFirstReport(bar, now);
        firstShare = share;
    }
    reporter.report(now, bar);
}

qint64 ProgressMeter::barAt(Clock::time_point now, double share)
{
    const IndexBudget *budget = indexStep.budget;
    if (!budget || budget->dropped() == 0 || firstShare < 0 || share <= firstShare)
        return scale.writing(share);
    timed = true;
    const double writingLeft = scale.secondsSinceFirstReport(now) * (1 - share) / (share - firstShare);
    return scale.byTime(now, writingLeft + indexSecondsForeseen(share, budget->dropped()));
}

// The indexes still held grow with the lines, alike: the memory holds at
// the end the share written of those it holds now.
double ProgressMeter::indexSecondsForeseen(double share, int dropped) const
{
    const double keptAtEnd = double(fileCount - dropped) * std::clamp(share, 0.0, 1.0);
    const double secondsPerSave = fileCount > 0 ? indexStep.seconds / fileCount : 0.0;
    const double rereadSeconds = fileBytesForeseen / (rereadBytesPerSecond * std::max(indexStep.rereadingThreads, 1));
    return keptAtEnd * secondsPerSave + (double(fileCount) - keptAtEnd) * rereadSeconds;
}

void ProgressMeter::setScale(Clock::time_point now, double share)
{
    scaled = true;
    const double seconds = std::chrono::duration<double>(now - started).count();
    scale.setIndexStep(seconds > 0 ? share / seconds : 0.0, indexStep.seconds);
}
