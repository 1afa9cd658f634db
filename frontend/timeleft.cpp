/*
 * Estimates the remaining time from the pace between the first report and the latest one, so
 * progressed() must have been told of further work before the other methods give anything but -1.
 */
#include "timeleft.h"

void TimeLeft::progressed(qint64 elapsedMilliseconds, qint64 done, qint64 total)
{
    if (firstElapsed < 0) {
        firstElapsed = elapsedMilliseconds;
        firstDone = done;
    }
    lastElapsed = elapsedMilliseconds;
    lastDone = done;
    whole = total;
}

qint64 TimeLeft::millisecondsLeft() const
{
    const qint64 measured = lastDone - firstDone;
    if (firstElapsed < 0 || measured <= 0 || whole <= 0)
        return -1;
    // First report 10 done at 2000 ms, latest 40 of 100 at 5000 ms: 3000 * 60 / 30 gives 6000 ms.
    return (lastElapsed - firstElapsed) * (whole - lastDone) / measured;
}

qint64 TimeLeft::secondsLeft() const
{
    if (firstElapsed < 0 || lastElapsed - firstElapsed < shownAfterMilliseconds)
        return -1;
    const qint64 left = millisecondsLeft();
    // Rounds up, so 1 ms left shows as 1 second and only 0 as 0.
    return left < 0 ? -1 : (left + 999) / 1000;
}

QString formatTimeLeft(qint64 seconds)
{
    const QChar zero(u'0');
    if (seconds >= 3600) {
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, zero)
            .arg(seconds % 60, 2, 10, zero);
    }
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, zero);
}
