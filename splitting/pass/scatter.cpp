#include "scatter.h"

#include "vcfline.h"

#include <utility>

namespace {

bool startsWithGenotype(const char *format, const char *end)
{
    return end - format >= 2 && format[0] == 'G' && format[1] == 'T' && (end - format == 2 || format[2] == ':');
}

// Any digit but 0 in the GT subfield makes an allele index other than 0.
bool holdsAltAllele(const char *field, const char *end)
{
    for (; field != end && *field != ':'; ++field) {
        if (*field >= '1' && *field <= '9')
            return true;
    }
    return false;
}

bool writeSampleLine(OutputFile &file, const char *prefix, size_t prefixSize, const char *field, size_t fieldSize,
                     const TabixInterval *interval)
{
    if (interval)
        return file.writeSampleLine(prefix, prefixSize, field, fieldSize, *interval);
    return file.writeSampleLine(prefix, prefixSize, field, fieldSize);
}

} // namespace

bool scatterLines(const char *lines, size_t size, const TabixInterval *intervals, SampleGroup &group, int from,
                  int to)
{
    bool written = true;
    const TabixInterval *place = intervals;
    forEachLine(lines, size, [&](const char *line, const char *end, const char *) {
        const TabixInterval *const interval = place && place->contig >= 0 ? place : nullptr;
        if (place)
            ++place;
        const char *const format = skipTabs(line, end, fixedColumns - 1);
        const char *const formatEnd = format ? findTab(format, end) : end;
        const bool checkGenotype = group.altOnly && format && startsWithGenotype(format, formatEnd);
        const char *field = formatEnd != end ? formatEnd + 1 : nullptr;
        const size_t prefixSize = field ? size_t(field - line) - 1 : 0;
        int column = 0;
        for (int sample = from; field && sample < to; ++sample) {
            const int wanted = group.columns[sample];
            if (wanted > column)
                field = skipTabs(field, end, wanted - column);
            if (!field)
                break;
            column = wanted + 1;
            const char *fieldEnd = findTab(field, end);
            if ((!checkGenotype || holdsAltAllele(field, fieldEnd))
                && !writeSampleLine(group.files[size_t(sample - group.first)], line, prefixSize, field,
                                    size_t(fieldEnd - field), interval)) {
                written = false;
                return false;
            }
            field = fieldEnd == end ? nullptr : fieldEnd + 1;
        }
        return true;
    });
    return written;
}

ScatterThread::ScatterThread(SampleGroup &group, int from, int to)
    : group(group)
    , from(from)
    , to(to)
    , thread([this] { run(); })
{
}

ScatterThread::~ScatterThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        quitting = true;
    }
    changed.notify_all();
    thread.join();
}

void ScatterThread::start(const char *lines, size_t size, const TabixInterval *intervals)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        block = lines;
        blockSize = size;
        blockIntervals = intervals;
        working = true;
    }
    changed.notify_all();
}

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
        const char *const lines = block;
        const size_t size = blockSize;
        const TabixInterval *const intervals = blockIntervals;
        lock.unlock();
        bool written = false;
        std::exception_ptr error;
        try {
            written = scatterLines(lines, size, intervals, group, from, to);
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

Scatter::Scatter(SampleGroup &group, int threads) : group(group)
{
    const int files = int(group.files.size());
    auto shareStart = [&](int share) { return group.first + files * share / threads; };
    for (int share = 0; share + 1 < threads; ++share) {
        if (shareStart(share) < shareStart(share + 1))
            helpers.push_back(std::make_unique<ScatterThread>(group, shareStart(share), shareStart(share + 1)));
    }
    ownFrom = shareStart(threads - 1);
}

bool Scatter::write(const char *lines, size_t size, const TabixInterval *intervals)
{
    for (const auto &helper : helpers)
        helper->start(lines, size, intervals);
    bool written = scatterLines(lines, size, intervals, group, ownFrom, group.last());
    for (const auto &helper : helpers)
        written = helper->finish() && written;
    return written;
}

int Scatter::failedFile() const
{
    for (size_t i = 0; i < group.files.size(); ++i) {
        if (group.files[i].errorCode() != 0)
            return int(i);
    }
    return -1;
}
