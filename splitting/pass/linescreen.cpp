#include "linescreen.h"

#include "regions.h"
#include "tabixcheck.h"
#include "vcfline.h"

#include <cstring>

namespace {

constexpr qint64 progressInterval = 5000;

} // namespace

PassListener::~PassListener() = default;

LineScreen::LineScreen(PassListener &listener, RegionFilter *regions, RegionFilter *targets, TabixCheck *tabixCheck,
                       TabixIntervals *intervals, int sampleColumns, qint64 headerLines)
    : listener(listener)
    , regions(regions)
    , targets(targets)
    , tabixCheck(tabixCheck)
    , intervals(intervals)
    , sampleColumns(sampleColumns)
    , headerLines(headerLines)
{
}

void LineScreen::startPass(bool first, int passSamples)
{
    firstPass = first;
    passSampleCount = passSamples;
    passLineCount = 0;
    passKeptLineCount = 0;
}

void LineScreen::startInput(int index, RegionFilter *inputRegions, RegionFilter *inputTargets, qint64 inputHeaderLines)
{
    regions = inputRegions;
    targets = inputTargets;
    headerLines = inputHeaderLines;
    inputStartLine = passLineCount;
    input = index;
}

LineScreen::Kept LineScreen::screen(const char *lines, size_t size)
{
    bool stopped = false;
    keptLines.clear();
    keptIntervals.clear();
    if (endsInsideLine(lines, size))
        return {nullptr, 0, false, nullptr, true};
    size_t screened = 0;
    forEachLine(lines, size, [&](const char *line, const char *lineEnd, const char *next) {
        if (listener.stopRequested()) {
            stopped = true;
            return false;
        }
        if (++passLineCount % progressInterval == 0)
            listener.linesDone(passLineCount, passSampleCount);
        take(line, lineEnd, next);
        screened = size_t(next - lines);
        return true;
    });
    const TabixInterval *places = intervals ? keptIntervals.data() : nullptr;
    if (regions || targets)
        return {keptLines.data(), keptLines.size(), stopped, places};
    return {lines, screened, stopped, places};
}

bool LineScreen::isKept(const char *line, const char *lineEnd)
{
    return (!regions || regions->contains(line, lineEnd)) && (!targets || targets->contains(line, lineEnd));
}

// Keeps a line that meets the regions and targets (every line without them);
// the first pass follows the kept lines for the note on ragged lines and the
// index.
void LineScreen::take(const char *line, const char *lineEnd, const char *next)
{
    if (regions || targets) {
        if (!isKept(line, lineEnd))
            return;
        keptLines.insert(keptLines.end(), line, next);
    }
    ++passKeptLineCount;
    if (intervals) {
        TabixInterval &place = keptIntervals.emplace_back();
        if (!intervals->read(line, size_t(lineEnd - line), place))
            place.contig = -1;
    }
    if (!firstPass)
        return;
    countIfRagged(line, lineEnd);
    // Only lines with a sample field reach the files.
    if (tabixCheck) {
        if (const char *field = skipTabs(line, lineEnd, fixedColumns))
            tabixCheck->add(line, size_t(field - line) - 1);
    }
}

void LineScreen::countIfRagged(const char *line, const char *lineEnd)
{
    if (hasFieldPerSample(line, lineEnd))
        return;
    if (raggedLineCount++ == 0) {
        firstRagged = headerLines + passLineCount - inputStartLine;
        raggedInput = input;
    }
}

// A line with one field per sample has as many tabs as the column line.
bool LineScreen::hasFieldPerSample(const char *line, const char *lineEnd) const
{
    return countTabs(line, lineEnd) == size_t(fixedColumns - 1 + sampleColumns);
}

// Only the input's last line can end a run without an LF. Without one and
// short of fields, it is what is left of a line whose end was lost, as when
// a copy or a pipe's writer stopped part-way: no line to write.
bool LineScreen::endsInsideLine(const char *lines, size_t size) const
{
    if (size == 0 || lines[size - 1] == '\n')
        return false;
    const void *lastLineFeed = memrchr(lines, '\n', size);
    const char *const last = lastLineFeed ? static_cast<const char *>(lastLineFeed) + 1 : lines;
    return !hasFieldPerSample(last, lines + size);
}
