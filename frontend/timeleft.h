#ifndef TIMELEFT_H
#define TIMELEFT_H

#include <QString>

// Before this, an estimate of the time left swings too much to be shown.
constexpr qint64 estimateAfterMilliseconds = 1000;

// Seconds left at the pace so far, rounded up; -1 while it cannot be told yet.
qint64 secondsLeft(qint64 elapsedMilliseconds, qint64 done, qint64 total);

// "1:20" or "2:05:07".
QString formatTimeLeft(qint64 seconds);

#endif // TIMELEFT_H
