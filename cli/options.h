#ifndef OPTIONS_H
#define OPTIONS_H

// What ostrel-split's arguments ask for, filled in by the option parsers.

#include "split.h"

#include <QByteArray>

struct Options
{
    // The run as the arguments ask for it. Paths stay bytes, exactly as
    // given (a name need not be valid UTF-8), but "-" is "/dev/stdin"; the
    // limits are the defaults but for -@'s threads (0: the processors the
    // process may run on).
    SplitRequest request;
    bool quiet = false;
    bool json = false;  // the outcome as JSON on stdout
    bool plan = false;  // only the plan, nothing created
    QByteArray problem;  // why the arguments were refused, one line without its end
};

// Refuses the arguments for problem; false, for returning at once.
inline bool refuse(Options &options, const QByteArray &problem)
{
    options.problem = problem;
    return false;
}

#endif // OPTIONS_H
