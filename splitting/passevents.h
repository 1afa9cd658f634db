#ifndef PASSEVENTS_H
#define PASSEVENTS_H

#include "linescreen.h"
#include "split.h"

// The passes' events, as the run's observer takes them.
class PassEvents final : public PassListener
{
public:
    PassEvents(SplitObserver &observer, int sampleCount) : observer(observer), sampleCount(sampleCount) {}

    bool stopRequested() override { return observer.stopRequested(); }
    void linesDone(qint64 lines) override { observer.linesDone(lines, sampleCount); }
    void progressed(qint64 done, qint64 total) override { observer.progressed(done, total); }

private:
    SplitObserver &observer;
    const int sampleCount;
};

#endif // PASSEVENTS_H
