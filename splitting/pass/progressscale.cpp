#include "progressscale.h"

#include <algorithm>

// About a millisecond each on the disks measured, one after the other.
double ProgressScale::indexSeconds(int files)
{
    constexpr double secondsPerIndex = 0.001;
    return std::max(files, 0) * secondsPerIndex;
}

double ProgressScale::writingShare(int filesBefore, int passFiles, double passShare, int fileCount)
{
    if (fileCount <= 0)
        return 1.0;
    return (filesBefore + std::clamp(passShare, 0.0, 1.0) * passFiles) / fileCount;
}

// The bar rises evenly when the index step's part is to the writing's as
// their times are: seconds against 1 / writingSharePerSecond.
void ProgressScale::setIndexStep(double writingSharePerSecond, double seconds)
{
    const double indexWork = std::max(seconds, 0.0) * std::max(writingSharePerSecond, 0.0);
    const double share = std::min(indexWork / (1 + indexWork), largestIndexShare);
    // Short of the whole by a byte at least: the report after the indexes
    // stays above every other.
    end = size - std::max<qint64>(1, qint64(double(size) * share));
}

// In double, as the product passes qint64 for inputs past 3 GB.
qint64 ProgressScale::writing(double share) const
{
    return qint64(std::clamp(share, 0.0, 1.0) * double(end));
}

qint64 ProgressScale::indexing(qint64 done, qint64 files) const
{
    if (files <= 0)
        return end;
    return end + qint64(double(size - end) * double(std::clamp<qint64>(done, 0, files)) / double(files));
}

void ProgressReporter::report(std::chrono::steady_clock::time_point now, qint64 done)
{
    if (total <= 0 || done <= sent)
        return;
    sent = done;
    lastSent = now;
    tell(done, total);
}
