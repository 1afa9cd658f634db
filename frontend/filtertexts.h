#ifndef FILTERTEXTS_H
#define FILTERTEXTS_H

#include "failure.h"

#include <QString>

// What a FilterComparison failure says: the comparison of -i/-e the header
// or the planned files rule out, and why.
QString filterComparisonText(const Failure &failure);

#endif // FILTERTEXTS_H
