/*
 * Passes the events of the passes straight on to the run's SplitObserver and hands back its answer
 * on stopping. It holds only a reference, so the observer must outlive it.
 */
#ifndef PASSEVENTS_H
#define PASSEVENTS_H

#include "linescreen.h"
#include "split.h"

// The passes' events, as the run's observer takes them.
class PassEvents final : public PassListener
{
public:
    explicit PassEvents(SplitObserver &observer) : observer(observer) {}

    bool stopRequested() override { return observer.stopRequested(); }
    void linesDone(qint64 lines, int passSamples) override { observer.linesDone(lines, passSamples); }
    void progressed(qint64 done, qint64 total) override { observer.progressed(done, total); }

private:
    SplitObserver &observer;
};

#endif // PASSEVENTS_H
