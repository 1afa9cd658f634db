#ifndef SCATTER_H
#define SCATTER_H

#include "alttrim.h"
#include "bcfencoder.h"
#include "filterexpr.h"
#include "genotypetally.h"
#include "infoupdate.h"
#include "keeptags.h"
#include "outputfile.h"
#include "passparts.h"
#include "variantstats.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// What a run wrote into one file.
struct FileTally
{
    qint64 dataLines = 0;
    GenotypeCounts genotypes;  // when counted
};

// The files of one pass: file i is the plan's file first + i, with the
// plan's columns, lines kept, rewriting and counting of every pass.
struct SampleGroup
{
    std::vector<OutputFile> files;
    int first = 0;
    PlanColumns plan;
    LineKeeping keep;
    LineRewriting rewrite;
    FileCounting count;
    StatsCounting stats;

    int last() const { return first + int(files.size()); }
};

// What one thread of the scatter reuses from line to line: where the
// line's sample fields lie, the tag and INFO rewriters, the ALT trimmer, the
// genotype tally, the stats of its samples and each line's carrier among
// them, room for a line longer than a file's buffer.
struct ScatterScratch
{
    using Field = FilterEvaluator::Field;

    // For the files [from, to) of the group.
    ScatterScratch(const SampleGroup &group, int from, int to);

    // Indexed by column; only those from lowestColumn on are found.
    std::vector<Field> fields;
    int lowestColumn = 0;
    std::unique_ptr<TagRewriter> rewriter;
    std::unique_ptr<FilterEvaluator> filter;
    std::unique_ptr<AltTrimmer> trimmer;
    std::unique_ptr<GenotypeTally> genotypes;
    std::unique_ptr<InfoRewriter> info;
    std::unique_ptr<BcfEncoder> bcf;
    std::unique_ptr<SampleStatsCounter> sampleStats;
    std::vector<std::int32_t> carriers;  // by line of the block
    std::vector<char> spill;
    // A trimmed record's sample fields, and their columns 0, 1, ..., for BCF.
    std::vector<Field> recordFields;
    std::vector<int> recordColumns;
    // Each file's column, when every file holds one sample, the columns rise
    // with the files and nothing changes a field: a line without an index
    // to feed then goes as it stands. Empty otherwise.
    std::vector<int> copiedColumns;
};

// Where each line of a block lies, and where each thread's share of its
// sample fields starts: found once, on the calling thread, rather than by
// every thread walking every line to its share.
class LineMarks
{
public:
    struct Line
    {
        const char *begin;
        const char *format;     // null without one
        const char *formatEnd;  // the line's end when no sample field follows
        const char *end;        // before the LF
    };

    // Each share's lowest column (counted after FORMAT).
    void setShares(const std::vector<int> &lowestColumns);
    // The lines in [lines, lines + size), each ended by LF but perhaps the last.
    void find(const char *lines, size_t size);

    size_t lineCount() const { return marked.size(); }
    const Line &line(size_t i) const { return marked[i]; }
    // The field at the share's lowest column; null on a line with fewer.
    const char *shareStart(size_t line, int share) const { return starts[line * shares + size_t(share)]; }

private:
    std::vector<std::pair<int, int>> byColumn;  // (lowest column, share), rising
    size_t shares = 0;
    std::vector<Line> marked;
    std::vector<const char *> starts;  // by line, then share
};

// Writes each line's fixed fields and its files' sample fields to each of
// the files [from, to) of the group, share `share` of the marks' lines;
// intervals, when not null, holds each line's place for the files' indexes.
// Returns false on a write error; the failed file tells which.
bool scatterLines(const LineMarks &marks, int share, const TabixInterval *intervals, SampleGroup &group, int from,
                  int to, ScatterScratch &scratch);
// Finishes the files [from, to) of the group; false when one fails.
bool finishFiles(SampleGroup &group, int from, int to);

// Scatters a range of the group's samples on a thread of its own, one block
// of lines at a time.
class ScatterThread
{
public:
    ScatterThread(SampleGroup &group, const LineMarks &marks, int share, int from, int to);
    ~ScatterThread();
    ScatterThread(const ScatterThread &) = delete;
    ScatterThread &operator=(const ScatterThread &) = delete;

    // The marks' lines, as they are now.
    void start(const TabixInterval *intervals);
    // Finishes the thread's files instead of writing a block: the pass's
    // last job.
    void startFinishing();
    // Waits for the block given to start(), or the files' finishing; false
    // on a write error. What the thread threw is thrown here.
    bool finish();
    int lowestColumn() const { return scratch.lowestColumn; }
    const std::vector<std::int32_t> &lineCarriers() const { return scratch.carriers; }

private:
    void run();

    SampleGroup &group;
    const LineMarks &marks;
    const int share;
    const int from;
    const int to;
    ScatterScratch scratch;
    std::mutex mutex;
    std::condition_variable changed;
    const TabixInterval *blockIntervals = nullptr;
    bool finishing = false;
    bool working = false;
    bool quitting = false;
    bool succeeded = true;
    std::exception_ptr thrown;
    std::thread thread;
};

// Scatters each block of lines over the group's samples on `threads`
// threads, each taking an equal share of the samples; the calling thread
// takes the last share.
class Scatter
{
public:
    Scatter(SampleGroup &group, int threads);

    // False on a write error; what a thread threw is thrown here.
    bool write(const char *lines, size_t size, const TabixInterval *intervals);
    // Finishes the group's files on the same threads: what their buffers
    // still hold is compressed as fast as the lines were. False when one fails.
    bool finishFiles();
    // The first of the group's files that failed, or -1.
    int failedFile() const;

private:
    void countSites();
    void mergeCarriers();

    SampleGroup &group;
    LineMarks marks;
    std::vector<std::unique_ptr<ScatterThread>> helpers;
    const int ownFrom;
    ScatterScratch scratch;
    LineAlleles siteAlleles;
    size_t linesBefore = 0;  // of the pass, before the block
};

#endif // SCATTER_H
