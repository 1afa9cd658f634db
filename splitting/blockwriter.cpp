/*
 * Copies blocks of tab-separated VCF lines into per-sample files, each getting the shared leading
 * columns and its own field. writeSampleLines() does the copying; BlockWriter runs it on a second
 * thread for one range of samples. Calls go in pairs, start() and then finish(), with the mutex
 * guarding the handover. Ranges used at the same time must not overlap, as the files themselves
 * are not locked.
 */
#include "blockwriter.h"

#include "tabscan.h"

#include <cstring>
#include <utility>

namespace {

constexpr int fixedColumns = 9;

bool startsWithGenotype(const char *format, const char *end)
{
    // The length is checked first so that no byte past the end is read. "GT" and "GT:DP" match,
    // "GTX" does not.
    return end - format >= 2 && format[0] == 'G' && format[1] == 'T' && (end - format == 2 || format[2] == ':');
}

// Any digit but 0 in the GT subfield makes an allele index other than 0.
bool holdsAltAllele(const char *field, const char *end)
{
    // Stops at the colon, so in "0|0:35" the 3 and 5 are not taken for alleles.
    for (; field != end && *field != ':'; ++field) {
        if (*field >= '1' && *field <= '9')
            return true;
    }
    return false;
}

} // namespace

bool writeSampleLines(const char *lines, size_t size, SampleGroup &group, int from, int to)
{
    const char *const blockEnd = lines + size;
    for (const char *line = lines; line != blockEnd;) {
        const void *lineFeed = std::memchr(line, '\n', size_t(blockEnd - line));
        const char *const end = lineFeed ? static_cast<const char *>(lineFeed) : blockEnd;
        const char *const next = lineFeed ? end + 1 : blockEnd;
        const char *const format = skipTabs(line, end, fixedColumns - 1);
        const char *const formatEnd = format ? findTab(format, end) : end;
        const bool checkGenotype = group.altOnly && format && startsWithGenotype(format, formatEnd);
        const char *field = formatEnd != end ? formatEnd + 1 : nullptr;
        // Leaves out the tab before the first sample field, so the prefix ends with FORMAT.
        const size_t prefixSize = field ? size_t(field - line) - 1 : 0;
        int column = 0;
        for (int sample = from; field && sample < to; ++sample) {
            const int wanted = group.columns[sample];
            // Continues from the previous field instead of rescanning the line, which is why
            // columns must rise. For columns 2 and 5 it skips 2 tabs, then 5 - 3 = 2 more.
            if (wanted > column)
                field = skipTabs(field, end, wanted - column);
            // The line has too few fields, so the remaining samples get nothing from it.
            if (!field)
                break;
            column = wanted + 1;
            const char *fieldEnd = findTab(field, end);
            if ((!checkGenotype || holdsAltAllele(field, fieldEnd))
                && !group.files[size_t(sample - group.first)].writeSampleLine(line, prefixSize, field,
                                                                             size_t(fieldEnd - field)))
                return false;
            field = fieldEnd == end ? nullptr : fieldEnd + 1;
        }
        line = next;
    }
    return true;
}

// The thread is the last member, so the mutex and flags exist before run() uses them.
BlockWriter::BlockWriter(SampleGroup &group, int from, int to)
    : group(group)
    , from(from)
    , to(to)
    , thread([this] { run(); })
{
}

// run() tests working before quitting, so a block already handed over is still written before
// join() returns.
BlockWriter::~BlockWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        quitting = true;
    }
    changed.notify_all();
    thread.join();
}

// Only the pointer is kept: the lines must stay in place, and start() must not be called again,
// until finish() returns.
void BlockWriter::start(const char *lines, size_t size)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        block = lines;
        blockSize = size;
        working = true;
    }
    changed.notify_all();
}

bool BlockWriter::finish()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !working; });
    // exchange() clears the exception so it is thrown once, while succeeded stays false from then
    // on.
    if (thrown)
        std::rethrow_exception(std::exchange(thrown, nullptr));
    return succeeded;
}

void BlockWriter::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return working || quitting; });
        if (!working)
            return;
        const char *const lines = block;
        const size_t size = blockSize;
        // Writing happens unlocked, so start() and finish() are not kept waiting for the mutex
        // meanwhile.
        lock.unlock();
        bool written = false;
        std::exception_ptr error;
        try {
            written = writeSampleLines(lines, size, group, from, to);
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
