// The scatter's threads: each writes its share of the group's files for a
// block of lines, the calling thread taking the last share.
#include "scatter.h"

#include <utility>

// The thread starts inside the initializer list, so run() may already be executing before the
// constructor returns. Members are initialized in the order the class declares them, so whatever
// run() uses has to be declared ahead of thread.
ScatterThread::ScatterThread(SampleGroup &group, const LineMarks &marks, int share, int from, int to)
    : group(group)
    , marks(marks)
    , share(share)
    , from(from)
    , to(to)
    , scratch(group, from, to)
    , thread([this] { run(); })
{
}

// quitting is set under the mutex so that run() cannot miss it between testing its condition and
// going to sleep. A block already handed over is still written, since run() leaves only when
// working is false.
ScatterThread::~ScatterThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        quitting = true;
    }
    changed.notify_all();
    thread.join();
}

// Only the pointer is handed over, so the intervals must stay valid until finish() returns.
void ScatterThread::start(const TabixInterval *intervals)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        blockIntervals = intervals;
        working = true;
    }
    changed.notify_all();
}

void ScatterThread::startFinishing()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        finishing = true;
        working = true;
    }
    changed.notify_all();
}

// Blocks until run() has cleared working. An exception from the thread is rethrown here once, in
// the caller; succeeded stays false after a first failure, so later calls report it too.
bool ScatterThread::finish()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !working; });
    if (thrown)
        std::rethrow_exception(std::exchange(thrown, nullptr));
    return succeeded;
}

void ScatterThread::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return working || quitting; });
        if (!working)
            return;
        // The work is copied out under the lock and done without it, so the mutex is not held
        // while files are written.
        const TabixInterval *const intervals = blockIntervals;
        const bool finishingFiles = finishing;
        lock.unlock();
        bool written = false;
        std::exception_ptr error;
        try {
            written = finishingFiles ? finishFiles(group, from, to)
                                     : scatterLines(marks, share, intervals, group, from, to, scratch);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        thrown = error;
        succeeded = succeeded && written;
        working = false;
        changed.notify_all();
    }
}

namespace {

// The first file of a thread's share; the calling thread takes the last.
int shareStart(const SampleGroup &group, int threads, int share)
{
    // With 10 files and 3 threads the shares start at 0, 3 and 6, and share 3 gives the end, 10.
    return group.first + int(group.files.size()) * share / threads;
}

} // namespace

Scatter::Scatter(SampleGroup &group, int threads)
    : group(group), ownFrom(shareStart(group, threads, threads - 1)), scratch(group, ownFrom, group.last())
{
    std::vector<int> lowestColumns;
    for (int share = 0; share + 1 < threads; ++share) {
        const int from = shareStart(group, threads, share);
        const int to = shareStart(group, threads, share + 1);
        // With more threads than files some shares are empty: 2 files on 3 threads start at 0, 0
        // and 1. Helpers are numbered by their place in the list, so the numbers passed with marks
        // have no gaps.
        if (from >= to)
            continue;
        helpers.push_back(std::make_unique<ScatterThread>(group, marks, int(helpers.size()), from, to));
        lowestColumns.push_back(helpers.back()->lowestColumn());
    }
    lowestColumns.push_back(scratch.lowestColumn);
    marks.setShares(lowestColumns);
}

bool Scatter::write(const char *lines, size_t size, const TabixInterval *intervals)
{
    // The helpers read marks, so the lines must be found before any of them starts.
    marks.find(lines, size);
    for (const auto &helper : helpers)
        helper->start(intervals);
    countSites();
    bool written = scatterLines(marks, int(helpers.size()), intervals, group, ownFrom, group.last(), scratch);
    // finish() stands before the && so that a helper is waited for even after another one failed.
    // Merging the carriers needs the helpers idle, and linesBefore still at this block's first
    // line.
    for (const auto &helper : helpers)
        written = helper->finish() && written;
    mergeCarriers();
    linesBefore += marks.lineCount();
    return written;
}

// Each line once: in the first pass.
void Scatter::countSites()
{
    if (!group.stats.sites || group.first != 0)
        return;
    for (size_t i = 0; i < marks.lineCount(); ++i) {
        if (siteAlleles.read(marks.line(i).begin, marks.line(i).end))
            group.stats.sites->add(siteAlleles);
    }
}

// What each share's samples carry on each line, once all have counted it.
void Scatter::mergeCarriers()
{
    if (!group.stats.carriers)
        return;
    const auto merge = [this](const std::vector<std::int32_t> &carriers) {
        for (size_t i = 0; i < carriers.size(); ++i)
            group.stats.carriers->merge(linesBefore + i, carriers[i]);
    };
    for (const auto &helper : helpers)
        merge(helper->lineCarriers());
    merge(scratch.carriers);
}

bool Scatter::finishFiles()
{
    for (const auto &helper : helpers)
        helper->startFinishing();
    bool finished = ::finishFiles(group, ownFrom, group.last());
    for (const auto &helper : helpers)
        finished = helper->finish() && finished;
    return finished;
}

int Scatter::failedFile() const
{
    for (size_t i = 0; i < group.files.size(); ++i) {
        if (group.files[i].errorCode() != 0)
            return int(i);
    }
    return -1;
}
