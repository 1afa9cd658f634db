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

double ProgressScale::secondsSinceFirstReport(Clock::time_point now) const
{
    return firstTold < 0 ? 0.0 : std::chrono::duration<double>(now - firstAt).count();
}

qint64 ProgressScale::byTime(Clock::time_point now, double secondsLeft) const
{
    if (firstTold < 0)
        return 0;
    const double passed = secondsSinceFirstReport(now);
    const double timeShare = passed + secondsLeft > 0 ? passed / (passed + secondsLeft) : 1.0;
    return std::min(firstTold + qint64(double(size - firstTold) * timeShare), size - 1);
}

qint64 ProgressScale::indexingByTime(Clock::time_point now, double secondsLeft) const
{
    return firstTold < 0 ? end : std::max(byTime(now, secondsLeft), end);
}

qint64 IndexStepBar::at(const IndexStepDone &done, Clock::time_point now)
{
    // Told after each file: the one that ends the rereading starts the saving.
    if (!saving && done.reread >= done.toReread) {
        saving = true;
        savingStarted = done.toReread > 0 ? now : started;
    }
    const qint64 files = done.toReread + done.toSave;
    const qint64 even = scale.indexing(done.reread + done.saved, files);
    if (done.reread + done.saved >= files)
        return even;
    const double left = secondsLeft(done, now);
    return left < 0 ? even : scale.indexingByTime(now, left);
}

double IndexStepBar::secondsLeft(const IndexStepDone &done, Clock::time_point now) const
{
    const auto pace = [now](Clock::time_point from, qsizetype files) {
        return files > 0 && now - from >= paceMeasured
            ? std::chrono::duration<double>(now - from).count() / double(files)
            : -1.0;
    };
    const double perSave = saving ? pace(savingStarted, done.saved) : secondsPerSave;
    const double perReread = saving ? 0.0 : pace(started, done.reread);
    if (perSave < 0 || perReread < 0)
        return -1;
    return perReread * double(done.toReread - done.reread) + perSave * double(done.toSave - done.saved);
}

void ProgressReporter::report(std::chrono::steady_clock::time_point now, qint64 done)
{
    if (total <= 0 || done <= sent)
        return;
    sent = done;
    lastSent = now;
    tell(done, total);
}
