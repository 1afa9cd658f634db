#ifndef PROGRESSSCALE_H
#define PROGRESSSCALE_H

#include "indexfilewriter.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <functional>

// Where a run stands on its bar, in bytes of the input: the writing of the
// lines first, then the index step, each given the part of the bar it takes
// of the time, so that a pace measured on the bar holds to the end. Saving
// an index waits on the disk (htslib makes each one durable) far more than
// the lines it holds cost: thousands of small indexes can take as long as
// the writing, a hundred almost nothing, and the disk's pace changes from
// minute to minute: once some are saved, the bar goes by their pace.
class ProgressScale
{
public:
    using Clock = std::chrono::steady_clock;

    // What saving `files` indexes on `savingThreads` threads takes, in
    // seconds, before any is saved.
    static double indexSeconds(int files, int savingThreads);
    // The share of all the writing done when the passes have written the
    // files before the pass at hand and passShare (0 to 1) of this pass's:
    // each pass weighs as its files do, the last one often having fewer.
    static double writingShare(int filesBefore, int passFiles, double passShare, int fileCount);

    explicit ProgressScale(qint64 inputSize = 0) : size(inputSize), end(inputSize) {}

    // The index step's part, from the writing's pace (its share of all the
    // writing done per second) and the step's seconds.
    void setIndexStep(double writingSharePerSecond, double seconds);
    // The bar for a share (0 to 1) of all the writing done.
    qint64 writing(double share) const;
    // The bar's first report: the index step counts the run's time from it.
    void setFirstReport(qint64 told, Clock::time_point at);
    // The bar when `done` of `files` indexes are saved, each in its even
    // part of the index step.
    qint64 indexing(qint64 done, qint64 files) const;
    // Seconds since the first report; 0 before it.
    double secondsSinceFirstReport(Clock::time_point now) const;
    // The bar when secondsLeft remain: at the share of the time since the
    // first report that has passed, so that an estimate at the pace since
    // the first report tells secondsLeft; short of the whole.
    qint64 byTime(Clock::time_point now, double secondsLeft) const;
    // The same in the index step, which starts where the writing ended.
    qint64 indexingByTime(Clock::time_point now, double secondsLeft) const;
    // The writing ended at bar, not where the scale foresaw it.
    void setWrittenAt(qint64 bar) { end = std::clamp<qint64>(bar, 0, size - 1); }
    // The bar when every line is written.
    qint64 written() const { return end; }
    qint64 whole() const { return size; }

private:
    // The writing keeps at least this part of the bar.
    static constexpr double largestIndexShare = 0.8;

    qint64 size;
    qint64 end;
    qint64 firstTold = -1;  // none yet
    Clock::time_point firstAt;
};

// The bar through the index step: file by file at first, then, once the
// files read again or the indexes saved have gone on long enough to show
// their pace, at the time the rest takes at that pace, each kind at its own:
// the disk's pace changes from minute to minute, and reading a file again
// costs more than saving an index from memory.
class IndexStepBar
{
public:
    using Clock = ProgressScale::Clock;

    // secondsPerSave: what saving one index from memory is foreseen to take.
    IndexStepBar(const ProgressScale &scale, double secondsPerSave, Clock::time_point started)
        : scale(scale), secondsPerSave(secondsPerSave), started(started), savingStarted(started)
    {
    }

    qint64 at(const IndexStepDone &done, Clock::time_point now);

private:
    // A kind's files done over this long show its pace.
    static constexpr std::chrono::milliseconds paceMeasured{100};

    // The seconds the rest takes; below 0 while the pace at hand is not
    // measured yet.
    double secondsLeft(const IndexStepDone &done, Clock::time_point now) const;

    const ProgressScale &scale;
    const double secondsPerSave;
    const Clock::time_point started;
    Clock::time_point savingStarted;  // when the files read again were done
    bool saving = false;
};

// Tells a rising bar at most every tenth of a second.
class ProgressReporter
{
public:
    using Send = std::function<void(qint64 done, qint64 total)>;

    // sent: what was told before, if anything.
    ProgressReporter(Send send, qint64 total, qint64 sent = 0) : tell(std::move(send)), total(total), sent(sent) {}

    // A tenth of a second has passed since the last report.
    bool due(std::chrono::steady_clock::time_point now) const { return now - lastSent >= interval; }
    // Tells done if it is above what was told.
    void report(std::chrono::steady_clock::time_point now, qint64 done);
    qint64 told() const { return sent; }

private:
    static constexpr std::chrono::milliseconds interval{100};

    Send tell;
    qint64 total;
    qint64 sent;
    std::chrono::steady_clock::time_point lastSent;
};

#endif // PROGRESSSCALE_H
