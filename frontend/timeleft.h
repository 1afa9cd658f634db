#ifndef TIMELEFT_H
#define TIMELEFT_H

#include <QString>

// The time a run has left, at its pace since its first share was done: the
// time before (the input opened, every file created with its header) is
// spent once, not in proportion to the lines, and would make an early
// estimate of a run of many samples several times too long.
class TimeLeft
{
public:
    // Before this much time of measured pace, an estimate swings too much to
    // be shown.
    static constexpr qint64 shownAfterMilliseconds = 1000;

    // Elapsed since the run started, and the share done of the whole.
    void progressed(qint64 elapsedMilliseconds, qint64 done, qint64 total);
    // Milliseconds left; -1 until two shares have been told.
    qint64 millisecondsLeft() const;
    // Seconds left, rounded up; -1 while it cannot be told yet.
    qint64 secondsLeft() const;

private:
    qint64 firstElapsed = -1;
    qint64 firstDone = 0;
    qint64 lastElapsed = 0;
    qint64 lastDone = 0;
    qint64 whole = 0;
};

// "1:20" or "2:05:07".
QString formatTimeLeft(qint64 seconds);

#endif // TIMELEFT_H
