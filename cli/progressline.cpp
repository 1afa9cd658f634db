/*
 * Draws and wipes one terminal line from byte counts. The clock started in the constructor gives
 * the mean speed since then, and the same figures feed timeLeft, whose estimate is shown unless it
 * is negative.
 */
#include "progressline.h"

#include "timeleft.h"

#include <QByteArray>
#include <QString>

namespace {

const char wipeLine[] = "\r\033[K";

double megabytes(qint64 bytes)
{
    return double(bytes) / 1e6;
}

} // namespace

ProgressLine::ProgressLine(std::FILE *terminal, bool enabled)
    : terminal(terminal)
    , enabled(enabled)
{
    elapsed.start();
}

void ProgressLine::show(qint64 bytesDone, qint64 bytesTotal)
{
    if (!enabled || bytesTotal <= 0)
        return;
    // At least 1 ms, since the speed divides by it: 5000000 bytes in 500 ms give 5.0 * 1000 / 500
    // = 10.0 MB/s.
    const qint64 spent = std::max<qint64>(elapsed.elapsed(), 1);
    QString text = QStringLiteral("%1% %2/%3 MB, %4 MB/s")
                       .arg(bytesDone * 100 / bytesTotal)
                       .arg(megabytes(bytesDone), 0, 'f', 1)
                       .arg(megabytes(bytesTotal), 0, 'f', 1)
                       .arg(megabytes(bytesDone) * 1000 / double(spent), 0, 'f', 1);
    timeLeft.progressed(spent, bytesDone, bytesTotal);
    if (const qint64 left = timeLeft.secondsLeft(); left >= 0)
        text += QStringLiteral(", %1 left").arg(formatTimeLeft(left));
    const QByteArray line = wipeLine + text.toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), terminal);
    std::fflush(terminal);
    drawn = true;
}

void ProgressLine::clear()
{
    // With nothing drawn no escape code is written, so a disabled line leaves the stream
    // untouched.
    if (!drawn)
        return;
    std::fputs(wipeLine, terminal);
    std::fflush(terminal);
    drawn = false;
}
