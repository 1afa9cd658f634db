#include "scatter.h"

#include "vcfline.h"

#include <algorithm>
#include <cstring>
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

using Field = ScatterScratch::Field;

// Where the line's sample fields start and end, up to the wanted count;
// fewer on a line that has fewer.
size_t findFields(const char *field, const char *end, size_t wanted, std::vector<Field> &fields)
{
    size_t found = 0;
    for (; field && found < wanted; ++found) {
        const char *fieldEnd = findTab(field, end);
        fields[found] = {field, fieldEnd};
        field = fieldEnd == end ? nullptr : fieldEnd + 1;
    }
    return found;
}

bool keepsLine(const Field *fields, const int *columns, const int *columnsEnd)
{
    for (const int *column = columns; column != columnsEnd; ++column) {
        if (holdsAltAllele(fields[*column].begin, fields[*column].end))
            return true;
    }
    return false;
}

// The fixed columns, then a tab and each of the file's fields, rewritten to
// the kept tags when there is a rewriter, and a line end.
bool writeFileLine(OutputFile &file, const char *prefix, size_t prefixSize, const Field *fields, const int *columns,
                   const int *columnsEnd, const TabixInterval *interval, ScatterScratch &scratch)
{
    // Starting an index flushes the buffer: before any room is reserved in it.
    if (interval && !file.readyToIndex())
        return false;
    size_t size = prefixSize + 1;
    for (const int *column = columns; column != columnsEnd; ++column)
        size += 1 + TagRewriter::maxSampleSize(size_t(fields[*column].end - fields[*column].begin));
    char *const start = file.reserve(size);
    if (!start && file.errorCode() != 0)
        return false;
    if (!start && scratch.spill.size() < size)
        scratch.spill.resize(size);
    char *out = start ? start : scratch.spill.data();
    std::memcpy(out, prefix, prefixSize);
    out += prefixSize;
    for (const int *column = columns; column != columnsEnd; ++column) {
        const Field &field = fields[*column];
        *out++ = '\t';
        if (scratch.rewriter) {
            out = scratch.rewriter->writeSample(field.begin, field.end, out);
        } else {
            std::memcpy(out, field.begin, size_t(field.end - field.begin));
            out += field.end - field.begin;
        }
    }
    *out++ = '\n';
    const size_t written = size_t(out - (start ? start : scratch.spill.data()));
    if (interval)
        file.noteIndexedLine(written, *interval);
    if (!start)
        return file.write(scratch.spill.data(), written);
    file.commit(out);
    return true;
}

} // namespace

ScatterScratch::ScatterScratch(const SampleGroup &group)
{
    // Enough for the highest column of any file.
    int columns = 0;
    for (int file = group.first; file < group.last(); ++file)
        columns = std::max(columns, group.highestColumn[file] + 1);
    fields.resize(size_t(columns));
    if (group.keptTags)
        rewriter = std::make_unique<TagRewriter>(*group.keptTags);
    if (group.filter)
        filter = std::make_unique<FilterEvaluator>(*group.filter);
}

// A file gets a line only when the line has a field for each of its samples.
bool scatterLines(const char *lines, size_t size, const TabixInterval *intervals, SampleGroup &group, int from,
                  int to, ScatterScratch &scratch)
{
    bool written = true;
    const TabixInterval *place = intervals;
    forEachLine(lines, size, [&](const char *line, const char *end, const char *) {
        const TabixInterval *const interval = place && place->contig >= 0 ? place : nullptr;
        if (place)
            ++place;
        const char *const format = skipTabs(line, end, fixedColumns - 1);
        const char *const formatEnd = format ? findTab(format, end) : end;
        if (formatEnd == end)
            return true;
        const bool checkGenotype = group.altOnly && startsWithGenotype(format, formatEnd);
        const size_t found = findFields(formatEnd + 1, end, scratch.fields.size(), scratch.fields);
        const char *prefix = line;
        size_t prefixSize = size_t(formatEnd - line);
        if (scratch.rewriter) {
            scratch.rewriter->startLine(line, formatEnd);
            prefix = scratch.rewriter->fixedColumns();
            prefixSize = scratch.rewriter->fixedColumnsSize();
        }
        const Field *const fields = scratch.fields.data();
        if (scratch.filter)
            scratch.filter->startLine(line, formatEnd);
        for (int file = from; file < to; ++file) {
            const int *const columns = group.columns + group.firstColumn[file];
            const int *const columnsEnd = group.columns + group.firstColumn[file + 1];
            if (size_t(group.highestColumn[file]) >= found)
                continue;
            if (checkGenotype && !keepsLine(fields, columns, columnsEnd))
                continue;
            if (scratch.filter && scratch.filter->holds(fields, columns, columnsEnd) == group.excludeFilter)
                continue;
            if (!writeFileLine(group.files[size_t(file - group.first)], prefix, prefixSize, fields, columns,
                               columnsEnd, interval, scratch)) {
                written = false;
                return false;
            }
        }
        return true;
    });
    return written;
}

ScatterThread::ScatterThread(SampleGroup &group, int from, int to)
    : group(group)
    , from(from)
    , to(to)
    , scratch(group)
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
            written = scatterLines(lines, size, intervals, group, from, to, scratch);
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

Scatter::Scatter(SampleGroup &group, int threads) : group(group), scratch(group)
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
    bool written = scatterLines(lines, size, intervals, group, ownFrom, group.last(), scratch);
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
