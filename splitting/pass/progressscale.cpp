#include "progressscale.h"

#include <algorithm>

// About a millisecond each on the disks measured, one after the other, and
// not quite half that two at a time.
double ProgressScale::indexSeconds(int files, int savingThreads)
{
    constexpr double secondsPerIndex = 0.001;
    return std::max(files, 0) * secondsPerIndex / std::max(savingThreads, 1);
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

void ProgressScale::setFirstReport(qint64 told, Clock::time_point at)
{
    firstTold = told;
    firstAt = at;
}

qint64 ProgressScale::indexing(qint64 done, qint64 files, Clock::time_point stepStarted, Clock::time_point now) const
{
    const qint64 even = indexing(done, files);
    if (done <= 0 || done >= files || firstTold < 0 || now - stepStarted < savingMeasured)
        return even;
    const double saving = std::chrono::duration<double>(now - stepStarted).count();
    const double passed = std::chrono::duration<double>(now - firstAt).count();
    const double left = saving * double(files - done) / double(done);
    const double timeShare = passed / (passed + left);
    const qint64 paced = firstTold + qint64(double(size - firstTold) * timeShare);
    // Short of the whole until the last index is saved.
    return std::clamp(paced, end, size - 1);
}

void ProgressReporter::report(std::chrono::steady_clock::time_point now, qint64 done)
{
    if (total <= 0 || done <= sent)
        return;
    sent = done;
    lastSent = now;
    tell(done, total);
}
