#ifndef INMEMORYINDEX_H
#define INMEMORYINDEX_H

#include "tabixinterval.h"

#include <QByteArray>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct hts_idx_t;

// The memory all in-memory indexes of a run may hold while they are built.
// Indexes fed on several threads draw on one budget.
class IndexBudget
{
public:
    explicit IndexBudget(size_t limit) : limit(limit) {}

    bool reserve(size_t bytes);
    void release(size_t bytes);
    size_t reserved() const { return used.load(std::memory_order_relaxed); }
    // The indexes that gave up for want of memory: their files are read
    // again once written.
    void noteDropped() { droppedCount.fetch_add(1, std::memory_order_relaxed); }
    int dropped() const { return droppedCount.load(std::memory_order_relaxed); }

private:
    const size_t limit;
    std::atomic<size_t> used{0};
    std::atomic<int> droppedCount{0};
};

// The .tbi or .csi index of one BGZF-compressed VCF file, built in memory from
// its lines as their blocks are written instead of by reading the file again
// (rereadForIndexes()); IndexFileWriter writes it out when it is done. The
// result is the index `tabix -p vcf` (`tabix -C -p vcf`) makes of the file.
// Offsets are BGZF virtual offsets as htslib's bgzf_tell() gives them after
// reading up to a point: one at the end of a block is the next block's start.
// With a budget, an index that would pass it drops what it holds and
// becomes deferred(): its file must then be indexed by reading it again.
class InMemoryIndex
{
public:
    // BcfCsi: the .csi `bcftools index` makes of a BCF file, whose lines'
    // contigs are the header's contig numbers.
    enum class Format { Tbi, Csi, BcfCsi };

    // csiLevels: tabixCsiLevels() of the file's header, or BcfIndexShape's
    // for BcfCsi; unused for TBI. contigs: BcfIndexShape's, for BcfCsi.
    InMemoryIndex(Format format, int csiLevels, IndexBudget *budget = nullptr, int contigs = 0);
    ~InMemoryIndex();
    InMemoryIndex(InMemoryIndex &&other) noexcept;
    InMemoryIndex &operator=(InMemoryIndex &&other) noexcept;

    // Whether begin() was called: the header is behind.
    bool begun() const { return started; }
    // dataOffset: where the first data line starts (right after the header).
    void begin(uint64_t dataOffset);
    // The next data line in the file; endOffset: just past its line end.
    void add(const TabixInterval &interval, uint64_t endOffset);
    // No more lines; endOffset: the end of the data, before BGZF's EOF block.
    void finish(uint64_t endOffset);
    // Writes the finished index. contigNames: TabixIntervals::contigNames()
    // of the lines given to add(); unused for BcfCsi.
    bool save(const QByteArray &indexPath, const std::vector<std::string> &contigNames);

    Format format() const { return kind; }
    // htslib refused a line, as tabix would: no index can be made.
    bool failed() const { return error != 0; }
    int errorCode() const { return error; }
    // Dropped for the budget; the file needs indexing afterwards.
    bool deferred() const { return dropped; }
    // What the index holds in memory now, a little over rather than under.
    size_t memoryEstimate() const;

private:
    bool building() const { return index && error == 0 && !dropped; }
    void init(uint64_t dataOffset, int levels);
    int localId(int contig);
    void startContig();
    void noteBin(int64_t beg, int64_t end);
    size_t contigEstimate() const;
    void charge();
    void release();
    bool saveAs(const QByteArray &indexPath, int format);
    void fail(int code);

    Format kind;
    int csiLevels;
    int headerContigs;
    IndexBudget *budget;
    hts_idx_t *index = nullptr;
    bool started = false;
    bool finished = false;
    bool dropped = false;
    int error = 0;
    // Contig ids of the run, by this file's contig number, and the reverse.
    std::vector<int> globalIds;
    std::vector<int> localIds;
    int lastContig = -1;
    int lastLocal = -1;
    // For the estimate: the current contig's bins (sorted lines enter the
    // bins of each level in rising order), chunks and reach, and what earlier
    // contigs hold.
    static constexpr int maxLevels = 12;
    int levels = 5;
    int lastBin = -1;
    int lastBinOfLevel[maxLevels + 1];
    size_t bins = 0;
    size_t binChanges = 0;
    int64_t contigReach = 0;
    size_t earlierContigs = 0;
    size_t charged = 0;
};

#endif // INMEMORYINDEX_H
