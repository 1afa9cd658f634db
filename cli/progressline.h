#ifndef PROGRESSLINE_H
#define PROGRESSLINE_H

#include "timeleft.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <cstdio>

// A live progress line on a terminal, redrawn in place: share done, MB done
// of the total, speed and time left. It is wiped before any other line is
// written and at the end, so the messages read as if it had never been there.
class ProgressLine
{
public:
    // Draws nothing unless `enabled` (a terminal, not -q).
    ProgressLine(std::FILE *terminal, bool enabled);

    void show(qint64 bytesDone, qint64 bytesTotal);
    void clear();

private:
    std::FILE *terminal;
    const bool enabled;
    bool drawn = false;
    QElapsedTimer elapsed;
    TimeLeft timeLeft;
};

#endif // PROGRESSLINE_H
