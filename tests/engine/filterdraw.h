#ifndef FILTERDRAW_H
#define FILTERDRAW_H

// The draws that cohorts and expressions are made of: vcfgen's generator,
// the same numbers for the same seed everywhere.

#include "random.h"

#include <cstddef>

template <typename T, size_t N>
T pick(Random &random, const T (&choices)[N])
{
    return choices[random.below(uint32_t(N))];
}

#endif // FILTERDRAW_H
