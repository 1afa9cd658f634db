/*
 * Counts the processors in the affinity mask, or the hardware's when the mask cannot be read.
 */
#include "processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

int usableProcessors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(CPU_COUNT(&set), 1);
    return std::max(int(std::thread::hardware_concurrency()), 1);
}
