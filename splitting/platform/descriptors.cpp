/*
 * Subtracts the entries of /proc/self/fd from the soft limit, counting at least 3 even when that
 * directory lists fewer.
 */
#include "descriptors.h"

#include <QDir>

#include <algorithm>
#include <sys/resource.h>

int freeDescriptors()
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    const qint64 inUse = std::max<qint64>(QDir(QStringLiteral("/proc/self/fd")).count(), 3);
    return int(std::clamp<qint64>(qint64(limit.rlim_cur) - inUse, 0, 1 << 30));
}
