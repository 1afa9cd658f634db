/*
 * Estimates the remaining time from the average pace so far and formats it for display.
 */
#include "timeleft.h"

qint64 secondsLeft(qint64 elapsedMilliseconds, qint64 done, qint64 total)
{
    if (done <= 0 || total <= 0 || elapsedMilliseconds < estimateAfterMilliseconds)
        return -1;
    // Adding 999 rounds up: 2000 ms for 3 of 10 gives 4666 ms left, shown as 5 seconds.
    return (elapsedMilliseconds * (total - done) / done + 999) / 1000;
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
