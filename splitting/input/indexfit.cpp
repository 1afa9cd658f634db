#include "indexfit.h"

#include "tabixinterval.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int probeCacheSize = 4 << 20;

// Where the index finds a contig's first record and the end of its last.
struct ContigSpan
{
    uint64_t first;
    uint64_t end;
    int tid;
};

// Whether the index holds records of the contig; true where it keeps no count.
bool holdsRecords(const hts_idx_t *index, int tid)
{
    uint64_t mapped = 0;
    uint64_t unmapped = 0;
    return hts_idx_get_stat(index, tid, &mapped, &unmapped) < 0 || mapped + unmapped > 0;
}

// The spans of the contigs with records within their first `reachOf(tid)`
// bases, in file order. Contigs without records are passed over: a BCF
// header may name thousands.
std::vector<ContigSpan> contigSpans(const hts_idx_t *index, const std::function<hts_pos_t(int)> &reachOf)
{
    std::vector<ContigSpan> spans;
    for (int tid = 0; tid < hts_idx_nseq(index); ++tid) {
        if (!holdsRecords(index, tid))
            continue;
        hts_itr_t *contig = hts_itr_query(index, tid, 0, reachOf(tid), nullptr);
        ContigSpan span{UINT64_MAX, 0, tid};
        for (int i = 0; contig && i < contig->n_off; ++i) {
            span.first = std::min(span.first, contig->off[i].u);
            span.end = std::max(span.end, contig->off[i].v);
        }
        hts_itr_destroy(contig);
        if (span.end > 0)
            spans.push_back(span);
    }
    std::sort(spans.begin(), spans.end(), [](const ContigSpan &a, const ContigSpan &b) { return a.first < b.first; });
    return spans;
}

// Whether a virtual offset's block lies inside the file: htslib reads past
// the end as the end, so an index of a longer file would read as empty.
bool insideFile(uint64_t offset, qint64 fileSize)
{
    const uint64_t block = offset >> 16;
    return block < uint64_t(fileSize) || (block == uint64_t(fileSize) && (offset & 0xffff) == 0);
}

// Whether nothing follows the offset in the file; a block header is read
// there, so an offset that is no block's start fails.
bool endsAt(BGZF *file, uint64_t offset)
{
    char next;
    return bgzf_seek(file, int64_t(offset), SEEK_SET) == 0 && bgzf_read(file, &next, 1) == 0;
}

bool spansFit(const std::vector<ContigSpan> &spans, BGZF *file, uint64_t dataStart, qint64 fileSize,
              const RecordContigAt &contigAt)
{
    // An index without records fits a file without them.
    if (spans.empty() || spans.front().first != dataStart)
        return spans.empty() && endsAt(file, dataStart);
    for (size_t i = 0; i < spans.size(); ++i) {
        const ContigSpan &span = spans[i];
        if (!insideFile(span.first, fileSize) || contigAt(span.first) != span.tid)
            return false;
        // The next contig's records begin where this one's end: none between.
        if (i + 1 < spans.size() && span.end != spans[i + 1].first)
            return false;
    }
    return insideFile(spans.back().end, fileSize) && endsAt(file, spans.back().end);
}

} // namespace

bool indexFitsFile(BGZF *file, uint64_t dataStart, qint64 fileSize, const hts_idx_t *index,
                   const std::function<hts_pos_t(int)> &declaredLength, const RecordContigAt &contigAt)
{
    // A query's cost follows the bins it spans: a .tbi reaches no further.
    const hts_pos_t reach = hts_idx_fmt(const_cast<hts_idx_t *>(index)) == HTS_FMT_TBI ? tbiReach : HTS_POS_MAX;
    // Records mostly lie within their contig's declared length: asked for
    // that alone, the index walks a few of its bins. Only where that does
    // not fit is every bin asked, so a record past that length is found.
    const auto declared = [&](int tid) {
        const hts_pos_t length = declaredLength(tid);
        return length > 0 ? std::min(length + 1, reach) : reach;
    };
    // Contigs of few records share a block: each is decompressed once.
    bgzf_set_cache_size(file, probeCacheSize);
    bool fits = spansFit(contigSpans(index, declared), file, dataStart, fileSize, contigAt);
    if (!fits)
        fits = spansFit(contigSpans(index, [reach](int) { return reach; }), file, dataStart, fileSize, contigAt);
    bgzf_set_cache_size(file, 0);
    return bgzf_seek(file, 0, SEEK_SET) == 0 && fits;
}
