#include "indexaccess.h"

#include "tabixinterval.h"

#include <htslib/hfile.h>

#include <algorithm>

namespace {

constexpr qint64 nanosecondsPerSecond = 1000000000;

QByteArray currentIndexPath(FileSystem &fileSystem, const QByteArray &path, const FileState &data,
                            std::initializer_list<const char *> suffixes)
{
    for (const char *suffix : suffixes) {
        FileState index;
        const QByteArray indexPath = path + suffix;
        if (fileSystem.pathState(indexPath, index) == 0 && index.regular
            && index.modified / nanosecondsPerSecond >= data.modified / nanosecondsPerSecond)
            return indexPath;
    }
    return QByteArray();
}

// Where the index finds the first record of a contig's ranges; past every
// offset when they hold none. Only the ranges are asked for: a query of a
// whole contig walks every bin of it, milliseconds a contig.
uint64_t rangesStart(const hts_idx_t *index, int tid, const std::vector<RegionFilter::Range> &ranges)
{
    uint64_t start = UINT64_MAX;
    for (const RegionFilter::Range &range : ranges) {
        hts_itr_t *iterator = hts_itr_query(index, tid, range.from - 1, std::min<qint64>(range.to, HTS_POS_MAX), nullptr);
        if (iterator && iterator->n_off > 0)
            start = std::min(start, iterator->off[0].u);
        hts_itr_destroy(iterator);
    }
    return start;
}

// Whether the index holds records of the contig; true where it keeps no count.
bool holdsRecords(const hts_idx_t *index, int tid)
{
    uint64_t mapped = 0;
    uint64_t unmapped = 0;
    return hts_idx_get_stat(index, tid, &mapped, &unmapped) < 0 || mapped + unmapped > 0;
}

// The largest virtual offset at which a chunk of the index ends within
// each contig's first `reachOf(tid)` bases: the end of the last record it
// knows there, in file order. Contigs without records are passed over: a
// BCF header may name thousands.
uint64_t lastRecordEnd(const hts_idx_t *index, const std::function<hts_pos_t(int)> &reachOf)
{
    uint64_t end = 0;
    for (int tid = 0; tid < hts_idx_nseq(index); ++tid) {
        if (!holdsRecords(index, tid))
            continue;
        hts_itr_t *contig = hts_itr_query(index, tid, 0, reachOf(tid), nullptr);
        for (int i = 0; contig && i < contig->n_off; ++i)
            end = std::max(end, contig->off[i].v);
        hts_itr_destroy(contig);
    }
    return end;
}

// Whether nothing follows the offset in the file.
bool endsAt(BGZF *file, uint64_t offset)
{
    char next;
    return bgzf_seek(file, int64_t(offset), SEEK_SET) == 0 && bgzf_read(file, &next, 1) == 0;
}

} // namespace

int openWithCurrentIndex(FileSystem &fileSystem, const QByteArray &path,
                         std::initializer_list<const char *> suffixes, QByteArray &indexPath, int &error)
{
    error = 0;
    FileState data;
    if (fileSystem.pathState(path, data) != 0 || !data.regular)
        return -1;
    indexPath = currentIndexPath(fileSystem, path, data, suffixes);
    if (indexPath.isEmpty())
        return -1;
    const int fd = fileSystem.openForReading(path);
    if (fd < 0)
        error = -fd;
    return fd < 0 ? -1 : fd;
}

htsFile *openWithHtslib(FileSystem &fileSystem, int fd, const QByteArray &path)
{
    const int copy = fileSystem.duplicate(fd);
    if (copy < 0)
        return nullptr;
    hFILE *handle = hdopen(copy, "r");
    if (!handle) {
        fileSystem.close(copy);
        return nullptr;
    }
    htsFile *file = hts_hopen(handle, path.constData(), "r");
    if (!file)
        hclose_abruptly(handle);
    return file;
}

bool indexCoversFile(BGZF *file, const hts_idx_t *index, const std::function<hts_pos_t(int)> &declaredLength)
{
    // A query's cost follows the bins it spans: a .tbi reaches no further.
    const hts_pos_t reach = hts_idx_fmt(const_cast<hts_idx_t *>(index)) == HTS_FMT_TBI ? tbiReach : HTS_POS_MAX;
    // Records mostly lie within their contig's declared length: asked for
    // that alone, the index walks a few of its bins. Only where more data
    // follows is every bin asked, so a record past that length is found.
    const auto declared = [&](int tid) {
        const hts_pos_t length = declaredLength(tid);
        return length > 0 ? std::min(length + 1, reach) : reach;
    };
    bool covers = endsAt(file, lastRecordEnd(index, declared));
    if (!covers)
        covers = endsAt(file, lastRecordEnd(index, [reach](int) { return reach; }));
    return bgzf_seek(file, 0, SEEK_SET) == 0 && covers;
}

std::vector<hts_pos_t> lengthsByIndex(const QList<QByteArray> &names,
                                      const std::unordered_map<std::string, long long> &lengths)
{
    std::vector<hts_pos_t> byIndex;
    for (const QByteArray &name : names) {
        const auto found = lengths.find(name.toStdString());
        byIndex.push_back(found == lengths.end() ? 0 : hts_pos_t(found->second));
    }
    return byIndex;
}

std::vector<IndexQuery> queriesOf(const RegionFilter &regions, const hts_idx_t *index,
                                  const std::function<int(const char *)> &idOf)
{
    struct KnownContig
    {
        uint64_t start;
        int tid;
        const RegionFilter::Contig *contig;
    };
    std::vector<KnownContig> known;
    for (const RegionFilter::Contig &contig : regions.contigs()) {
        if (const int tid = idOf(contig.name.constData()); tid >= 0)
            known.push_back({rangesStart(index, tid, contig.ranges), tid, &contig});
    }
    std::stable_sort(known.begin(), known.end(),
                     [](const KnownContig &a, const KnownContig &b) { return a.start < b.start; });
    std::vector<IndexQuery> queries;
    for (const KnownContig &each : known) {
        for (const RegionFilter::Range &range : each.contig->ranges)
            queries.push_back({each.tid, {range.from, std::min<qint64>(range.to, HTS_POS_MAX)}, &each.contig->name});
    }
    return queries;
}
