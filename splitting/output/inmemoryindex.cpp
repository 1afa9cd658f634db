/*
 * Builds a TBI or CSI index in memory while a file is being written, and saves it afterwards. The
 * order is begin(), add() for each line, finish() and save(); the first call to set up the index
 * fixes its depth. Along the way the memory htslib uses is estimated from the bins the lines fall
 * in and charged to a budget that several indexes can share; when the budget refuses, the index is
 * given up and its charge returned. The first error is kept.
 */
#include "inmemoryindex.h"

#include "htslibquiet.h"
#include "tabixinterval.h"

#include <htslib/hts.h>
#include <htslib/tbx.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

namespace {

// Budget is taken in steps so that the indexes of many files seldom meet on it.
constexpr size_t budgetStep = size_t(16) << 10;

size_t roundUpToPowerOfTwo(size_t n)
{
    // Gives 1 for 0 and 1, and 8 for 5.
    size_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

void appendInt32(QByteArray &to, int32_t value)
{
    // Least significant byte first whatever the machine, as the index formats need; the unsigned
    // copy keeps the shifts free of sign bits.
    const uint32_t v = uint32_t(value);
    const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    to.append(bytes, 4);
}

// The meta block tabix stores: its VCF settings and the contig names in the
// file's order.
QByteArray tabixMeta(const std::vector<std::string> &names)
{
    QByteArray nameBlock;
    for (const std::string &name : names)
        nameBlock.append(name.data(), qsizetype(name.size())).append('\0');
    QByteArray meta;
    const tbx_conf_t &conf = tbx_conf_vcf;
    for (const int32_t value : {conf.preset, conf.sc, conf.bc, conf.ec, conf.meta_char, conf.line_skip})
        appendInt32(meta, value);
    appendInt32(meta, int32_t(nameBlock.size()));
    return meta + nameBlock;
}

} // namespace

bool IndexBudget::reserve(size_t bytes)
{
    size_t now = used.load(std::memory_order_relaxed);
    do {
        // Compares with limit - bytes because now + bytes could wrap. With a limit of 100 and 90
        // used, 20 is refused since 90 > 80.
        if (bytes > limit || now > limit - bytes)
            return false;
    } while (!used.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
    return true;
}

void IndexBudget::release(size_t bytes)
{
    used.fetch_sub(bytes, std::memory_order_relaxed);
}

InMemoryIndex::InMemoryIndex(Format format, int csiLevels, IndexBudget *budget, int contigs)
    : kind(format), csiLevels(csiLevels), headerContigs(contigs), budget(budget)
{
    silenceHtslib();
    startContig();
}

InMemoryIndex::~InMemoryIndex()
{
    hts_idx_destroy(index);
    release();
}

InMemoryIndex::InMemoryIndex(InMemoryIndex &&other) noexcept
    : kind(other.kind), csiLevels(other.csiLevels), headerContigs(other.headerContigs), budget(other.budget)
{
    startContig();
    *this = std::move(other);
}

InMemoryIndex &InMemoryIndex::operator=(InMemoryIndex &&other) noexcept
{
    if (this != &other) {
        hts_idx_destroy(index);
        // Must come before budget is replaced: the charge goes back to the budget it was taken
        // from.
        release();
        kind = other.kind;
        csiLevels = other.csiLevels;
        headerContigs = other.headerContigs;
        budget = other.budget;
        // Ownership moves with the pointer; the source is left with null and, below, a charge of
        // 0, so its destructor neither frees the index nor returns the charge a second time.
        index = std::exchange(other.index, nullptr);
        started = std::exchange(other.started, false);
        finished = std::exchange(other.finished, false);
        dropped = std::exchange(other.dropped, false);
        error = std::exchange(other.error, 0);
        globalIds = std::move(other.globalIds);
        localIds = std::move(other.localIds);
        lastContig = std::exchange(other.lastContig, -1);
        lastLocal = std::exchange(other.lastLocal, -1);
        levels = other.levels;
        lastBin = other.lastBin;
        std::copy(std::begin(other.lastBinOfLevel), std::end(other.lastBinOfLevel), lastBinOfLevel);
        bins = other.bins;
        binChanges = other.binChanges;
        contigReach = other.contigReach;
        other.startContig();
        earlierContigs = std::exchange(other.earlierContigs, 0);
        charged = std::exchange(other.charged, 0);
    }
    return *this;
}

void InMemoryIndex::begin(uint64_t dataOffset)
{
    init(dataOffset, kind == Format::Tbi ? tbiLevels : csiLevels);
}

void InMemoryIndex::init(uint64_t dataOffset, int lvls)
{
    // Only the first call counts, which lets finish() call this as well for a file that never had
    // begin().
    if (started)
        return;
    started = true;
    levels = lvls;
    const int format = kind == Format::Tbi ? HTS_FMT_TBI : HTS_FMT_CSI;
    // bcftools index counts every contig of the header in a BCF file's index.
    index = hts_idx_init(kind == Format::BcfCsi ? headerContigs : 0, format, dataOffset, tabixMinShift, levels);
    if (!index)
        fail(ENOMEM);
    charge();
}

void InMemoryIndex::add(const TabixInterval &interval, uint64_t endOffset)
{
    if (!building() || finished)
        return;
    const int tid = localId(interval.contig);
    if (tid < 0)
        return;
    errno = 0;
    // The contig number is the file's own, not the run's; endOffset is where the line's record
    // ends, and the 1 marks it as mapped.
    if (hts_idx_push(index, tid, interval.beg, interval.end, endOffset, 1) < 0) {
        fail(errno != 0 ? errno : EINVAL);
        return;
    }
    noteBin(interval.beg, interval.end);
}

// This file's number for a contig of the run: the order it first came in;
// a BCF file's own contig number.
int InMemoryIndex::localId(int contig)
{
    // Lines of one contig usually follow each other, so this skips the lookup and keeps the
    // contig's bin counts going.
    if (contig == lastContig)
        return lastLocal;
    if (contig < 0) {
        fail(EINVAL);
        return -1;
    }
    if (kind == Format::BcfCsi) {
        earlierContigs += contigEstimate();
        startContig();
        lastContig = contig;
        return lastLocal = contig;
    }
    // The table grows to the highest contig seen, with -1 for those not met yet. If run contigs 7
    // and then 2 come first, they get 0 and 1, and globalIds holds 7, 2 for the names in save().
    if (size_t(contig) >= localIds.size())
        localIds.resize(size_t(contig) + 1, -1);
    int &local = localIds[size_t(contig)];
    if (local < 0) {
        local = int(globalIds.size());
        globalIds.push_back(contig);
    }
    // The contig being left is added to the total before startContig() clears the counts its
    // estimate is made from.
    earlierContigs += contigEstimate();
    startContig();
    lastContig = contig;
    return lastLocal = local;
}

void InMemoryIndex::startContig()
{
    lastBin = -1;
    std::fill(std::begin(lastBinOfLevel), std::end(lastBinOfLevel), -1);
    bins = 0;
    binChanges = 0;
    contigReach = 0;
}

void InMemoryIndex::noteBin(int64_t beg, int64_t end)
{
    const int bin = hts_reg2bin(beg, end, tabixMinShift, levels);
    if (end > contigReach)
        contigReach = end;
    if (bin == lastBin)
        return;
    lastBin = bin;
    ++binChanges;
    int &lastOfLevel = lastBinOfLevel[std::min(hts_bin_level(bin), maxLevels)];
    // With sorted lines, a bin that differs from the last one of its level is taken as new. Going
    // from bin A to a larger bin B and back to A makes three changes but two bins.
    if (bin != lastOfLevel) {
        lastOfLevel = bin;
        ++bins;
    }
    charge();
}

// htslib keeps per contig a hash of bins (about 29 bytes a slot, filled to
// at most 0.77 before it doubles), per bin an allocated list of chunks that
// doubles as it fills (a chunk starts at each change of bin), and a linear
// index of one offset per 16 kb, grown by doubling.
size_t InMemoryIndex::contigEstimate() const
{
    // No line noted yet for this contig, so nothing is counted for it.
    if (binChanges == 0)
        return 0;
    const size_t hashSlots = roundUpToPowerOfTwo(bins * 13 / 10 + 1);
    const size_t windows = roundUpToPowerOfTwo(size_t(contigReach >> tabixMinShift) + 1);
    // For 10 bins, 12 changes and a reach of 100000 with 16 kb windows: 14 rounds up to 16 slots
    // and 7 to 8 windows, giving 464 + 320 + 384 + 64 = 1232 bytes.
    return hashSlots * 29 + bins * 32 + binChanges * 32 + windows * 8;
}

size_t InMemoryIndex::memoryEstimate() const
{
    if (!index)
        return 0;
    return sizeof(InMemoryIndex) + 1024 + earlierContigs + contigEstimate();
}

void InMemoryIndex::charge()
{
    if (!budget || !building())
        return;
    const size_t wanted = memoryEstimate();
    // The charge only grows while the index is built; an estimate still within it leaves the
    // shared budget alone.
    if (wanted <= charged)
        return;
    // At least a whole step is taken: 500 bytes short reserves 16384, while 40000 short reserves
    // 40000.
    const size_t step = std::max(wanted - charged, budgetStep);
    if (budget->reserve(step)) {
        charged += step;
        return;
    }
    dropped = true;
    budget->noteDropped();
    // The index is freed before its charge is released, so the budget does not offer memory that
    // is still in use; the pointer is left null so that the destructor does not free it again.
    hts_idx_destroy(std::exchange(index, nullptr));
    release();
}

void InMemoryIndex::release()
{
    if (budget && charged > 0)
        budget->release(charged);
    charged = 0;
}

void InMemoryIndex::finish(uint64_t endOffset)
{
    // tabix leaves an index without lines at its starting depth.
    init(endOffset, kind == Format::Tbi ? tbiLevels : kind == Format::Csi ? csiBaseLevels : csiLevels);
    if (!building() || finished)
        return;
    finished = true;
    if (hts_idx_finish(index, endOffset) != 0)
        fail(ENOMEM);
}

bool InMemoryIndex::save(const QByteArray &indexPath, const std::vector<std::string> &contigNames)
{
    if (!building() || !finished)
        return false;
    // A BCF index is saved without the tabix meta block; its contigs keep their own numbers and
    // globalIds stays empty.
    if (kind == Format::BcfCsi)
        return saveAs(indexPath, HTS_FMT_CSI);
    std::vector<std::string> names;
    names.reserve(globalIds.size());
    for (const int contig : globalIds) {
        // A contig number without a name in the list fails the save, as the names must match the
        // index's contigs one for one.
        if (size_t(contig) >= contigNames.size()) {
            fail(EINVAL);
            return false;
        }
        names.push_back(contigNames[size_t(contig)]);
    }
    QByteArray meta = tabixMeta(names);
    // The last argument makes htslib copy the block, since meta ends with this function.
    if (hts_idx_set_meta(index, uint32_t(meta.size()), reinterpret_cast<uint8_t *>(meta.data()), 1) != 0) {
        fail(ENOMEM);
        return false;
    }
    return saveAs(indexPath, kind == Format::Csi ? HTS_FMT_CSI : HTS_FMT_TBI);
}

bool InMemoryIndex::saveAs(const QByteArray &indexPath, int format)
{
    errno = 0;
    if (hts_idx_save_as(index, indexPath.constData(), indexPath.constData(), format) != 0) {
        fail(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

void InMemoryIndex::fail(int code)
{
    // Later failures do not overwrite the first, which is the one errorCode() should explain.
    if (error == 0)
        error = code;
}
