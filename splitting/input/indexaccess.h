#ifndef INDEXACCESS_H
#define INDEXACCESS_H

#include "bytesource.h"
#include "filesystem.h"
#include "regions.h"

#include <htslib/bgzf.h>
#include <htslib/hts.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// What the BCF and the tabix-indexed sources share in reading through an index.

// htslib reads the file open as fd, from where it stands, through a
// descriptor of its own. Fails with an errno code where there is none to
// have (ENOTSUP: the file system has no real descriptor behind fd); none,
// with failure 0, where htslib cannot open what it reads. path labels
// htslib's messages.
Opening<htsFile *> openWithHtslib(FileSystem &fileSystem, int fd, const QByteArray &path);

// The header's length of each contig as the index numbers them (names, in
// that order); 0 where it gives none.
std::vector<hts_pos_t> lengthsByIndex(const QList<QByteArray> &names,
                                      const std::unordered_map<std::string, long long> &lengths);

// One disjoint range of one contig, as the index numbers contigs.
struct IndexQuery
{
    int tid;
    RegionFilter::Range range;
    const QByteArray *contig;
};

// The regions as idOf numbers contigs (minus for one it does not know), in
// file order: contigs as their records lie in the file (where the index
// finds the first record of each one's ranges), the ranges of each in order. How the index numbers
// contigs tells nothing of that: BCF numbers them as its header lists them.
std::vector<IndexQuery> queriesOf(const RegionFilter &regions, const hts_idx_t *index,
                                  const std::function<int(const char *)> &idOf);

// Whether the record at pos, which query number `query` found, was found by
// the query before: a record that reaches over two ranges of a contig (a
// deletion, an END) is handed out once, with the first. The index finds
// every record whose span meets a range, so one that starts at or before the
// previous range's end and reaches this one met that range too.
inline bool foundBefore(const std::vector<IndexQuery> &queries, size_t query, qint64 pos)
{
    return query > 0 && queries[query - 1].tid == queries[query].tid && pos <= queries[query - 1].range.to;
}

#endif // INDEXACCESS_H
