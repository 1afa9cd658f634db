#ifndef PROGRESSMETER_H
#define PROGRESSMETER_H

#include "progressscale.h"

#include <QtGlobal>

#include <chrono>

class IndexBudget;
class PassListener;
struct SampleGroup;

// Turns the bytes whose lines were written in each pass into one rise over
// all passes, sent at most every tenth of a second, short of the input's
// size by the index step's part when indexes follow (see ProgressScale),
// which the run reports at its end. The first is sent only once the writing
// has gone on long enough to tell that part from its pace, so the bar never
// changes scale. The lines read count only in the share of their bytes that
// left the files' buffers: with thousands of files, what the buffers hold
// takes long to write out when the input has been read, and a bar at the
// input's end would promise the end too soon.
class ProgressMeter
{
public:
    using Clock = ProgressScale::Clock;

    // What the index step after the passes is foreseen to take, and the
    // memory the indexes built while writing draw on.
    struct IndexStepForeseen
    {
        double seconds = 0;  // 0 when no index step follows
        const IndexBudget *budget = nullptr;
        int rereadingThreads = 1;
    };

    ProgressMeter(PassListener &listener, qint64 inputSize, int fileCount, IndexStepForeseen indexStep);

    // readInPass: of the input, in the pass at hand.
    void update(qint64 readInPass, const SampleGroup &group);
    // A pass's files are complete once its group is closed: told at once
    // when nothing was, else as often as the rest.
    void passDone(const SampleGroup &group);
    // Where the bar then stands is where the index step starts.
    void finish();

    const ProgressScale &bar() const { return scale; }
    qint64 told() const { return reporter.told(); }

private:
    // share: of all the writing.
    void send(Clock::time_point now, double share);
    // Once indexes give up for want of memory, their files are read again
    // after the writing, which the scale did not foresee: the bar then goes
    // by the time the rest is foreseen to take.
    qint64 barAt(Clock::time_point now, double share);
    double indexSecondsForeseen(double share, int dropped) const;
    void setScale(Clock::time_point now, double share);

    ProgressReporter reporter;
    ProgressScale scale;
    const int fileCount;
    const IndexStepForeseen indexStep;
    const Clock::time_point started;
    bool scaled;         // without an index step, from the start
    bool timed = false;  // by the time foreseen, once an index gave up
    double firstShare = -1;
    double fileBytesForeseen = 0;  // a file's at the end of its pass
};

#endif // PROGRESSMETER_H
