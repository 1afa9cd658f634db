#ifndef LINESCREEN_H
#define LINESCREEN_H

#include "tabixinterval.h"

#include <QtGlobal>

#include <cstddef>
#include <vector>

class RegionFilter;
class TabixCheck;

// What the passes tell whoever drives them, on the run's thread.
class PassListener
{
public:
    virtual ~PassListener();
    // Asked before each data line.
    virtual bool stopRequested() = 0;
    // Every 5000 data lines of each pass, with the samples the pass writes.
    virtual void linesDone(qint64 lines, int passSamples) = 0;
    // Bytes of the input done over its size, over all passes (see ProgressMeter).
    virtual void progressed(qint64 done, qint64 total) = 0;
};

// Looks at each data line before it is written: asks for a stop, counts the
// lines, keeps only those in the regions and, in the first pass, counts the
// lines without one field per sample and follows the lines for tabix. With
// intervals, it reads each kept line's place for the indexes once, for all
// the sample files it goes to.
class LineScreen
{
public:
    // A line is kept when it meets the regions and the targets. regions,
    // targets, tabixCheck and intervals may be null: every line kept, nothing
    // checked, no places read. headerLines: the lines before the data lines,
    // the column line included.
    LineScreen(PassListener &listener, RegionFilter *regions, RegionFilter *targets, TabixCheck *tabixCheck,
               TabixIntervals *intervals, int sampleColumns, qint64 headerLines);

    // passSamples: how many samples the pass writes.
    void startPass(bool first, int passSamples);
    // The lines that follow are another input's, read with its own regions
    // and targets (resolved against its contig names); its lines are
    // numbered from its own header's.
    void startInput(int index, RegionFilter *inputRegions, RegionFilter *inputTargets, qint64 inputHeaderLines);

    // The lines of a run of whole lines to write, up to a stop.
    // intervals[i]: the i-th kept line's place (contig -1 when tabix could
    // not read it); null without intervals. cut: the run ends with the
    // input's last line cut short, and nothing is kept.
    struct Kept
    {
        const char *lines;
        size_t size;
        bool stopped;
        const TabixInterval *intervals;
        bool cut = false;
    };
    Kept screen(const char *lines, size_t size);

    // Data lines taken in this pass, before a stop, that lie in the regions
    // (all without regions): the same count whether the input is read whole
    // or through its index.
    qint64 passKeptLines() const { return passKeptLineCount; }
    qint64 raggedLines() const { return raggedLineCount; }
    // Counted from 1, header lines included, in the input it lies in (from 0).
    qint64 firstRaggedLine() const { return firstRagged; }
    int firstRaggedInput() const { return raggedInput; }

private:
    void take(const char *line, const char *lineEnd, const char *next);
    void countIfRagged(const char *line, const char *lineEnd);
    bool hasFieldPerSample(const char *line, const char *lineEnd) const;
    bool endsInsideLine(const char *lines, size_t size) const;

    PassListener &listener;
    bool isKept(const char *line, const char *lineEnd);

    RegionFilter *regions;
    RegionFilter *targets;
    TabixCheck *const tabixCheck;
    TabixIntervals *const intervals;
    const int sampleColumns;
    qint64 headerLines;
    int input = 0;
    qint64 inputStartLine = 0;  // passLineCount where the input's lines start
    int raggedInput = 0;
    bool firstPass = true;
    int passSampleCount = 0;
    qint64 passLineCount = 0;
    qint64 passKeptLineCount = 0;
    qint64 raggedLineCount = 0;
    qint64 firstRagged = 0;
    std::vector<char> keptLines;  // the lines of a run that meet the regions and targets
    std::vector<TabixInterval> keptIntervals;
};

#endif // LINESCREEN_H
