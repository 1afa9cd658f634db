/*
 * Opens a file for htslib on a duplicated descriptor, and turns the chosen regions into index
 * queries that follow the file's order. For that, queriesOf() drops contigs without an id, asks
 * rangesStart() for each other contig's first offset and sorts by it.
 */
#include "indexaccess.h"

#include "tabixinterval.h"

#include <htslib/hfile.h>

#include <algorithm>
#include <cerrno>

namespace {

// Where the index finds the first record of a contig's ranges; past every
// offset when they hold none. Only the ranges are asked for: a query of a
// whole contig walks every bin of it, milliseconds a contig.
uint64_t rangesStart(const hts_idx_t *index, int tid, const std::vector<RegionFilter::Range> &ranges)
{
    uint64_t start = UINT64_MAX;
    for (const RegionFilter::Range &range : ranges) {
        // htslib counts from 0 and leaves the end out, so a range of 100 to 200 is asked for as 99
        // to 200.
        hts_itr_t *iterator = hts_itr_query(index, tid, range.from - 1, std::min<qint64>(range.to, HTS_POS_MAX), nullptr);
        if (iterator && iterator->n_off > 0)
            start = std::min(start, iterator->off[0].u);
        hts_itr_destroy(iterator);
    }
    return start;
}

} // namespace

Opening<htsFile *> openWithHtslib(FileSystem &fileSystem, int fd, const QByteArray &path)
{
    const int copy = fileSystem.duplicate(fd);
    if (copy < 0)
        return {nullptr, -copy};
    hFILE *handle = hdopen(copy, "r");
    if (!handle) {
        const int error = errno != 0 ? errno : ENOMEM;
        // A failed hdopen() leaves the descriptor with its caller; once it succeeds, closing the
        // handle closes the copy too.
        fileSystem.close(copy);
        return {nullptr, error};
    }
    htsFile *file = hts_hopen(handle, path.constData(), "r");
    if (!file)
        hclose_abruptly(handle);
    return {file, 0};
}

std::vector<hts_pos_t> lengthsByIndex(const QList<QByteArray> &names,
                                      const std::unordered_map<std::string, long long> &lengths)
{
    std::vector<hts_pos_t> byIndex;
    for (const QByteArray &name : names) {
        const auto found = lengths.find(name.toStdString());
        // Entry i belongs to names[i], so a name without a declared length still takes a place, as
        // 0.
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
    // Contigs whose ranges hold no data have UINT64_MAX and go last; ties keep the order of the
    // regions.
    std::stable_sort(known.begin(), known.end(),
                     [](const KnownContig &a, const KnownContig &b) { return a.start < b.start; });
    std::vector<IndexQuery> queries;
    for (const KnownContig &each : known) {
        for (const RegionFilter::Range &range : each.contig->ranges)
            queries.push_back({each.tid, {range.from, std::min<qint64>(range.to, HTS_POS_MAX)}, &each.contig->name});
    }
    return queries;
}
