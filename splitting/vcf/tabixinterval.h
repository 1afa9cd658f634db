#ifndef TABIXINTERVAL_H
#define TABIXINTERVAL_H

#include <cstddef>
#include "contigruns.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Where `tabix -p vcf` files a data line: its contig and the 0-based,
// half-open span from POS-1 to POS-1 plus the length of REF, or to INFO's
// END= when that lies past the start. Reading each line once serves every
// sample file written from it.
struct TabixInterval
{
    int contig = -1;  // in TabixIntervals::contigNames()
    int64_t beg = 0;
    int64_t end = 0;
};

// How tabix lays out an index: bins of 2^14 bases up from the smallest, five
// levels in a .tbi (reaching 2^29), and at least six in a .csi before the
// header's contig lengths widen it.
constexpr int tabixMinShift = 14;
constexpr int tbiLevels = 5;
constexpr int csiBaseLevels = 6;
constexpr long long tbiReach = 1LL << (tabixMinShift + 3 * tbiLevels);

// The value of INFO's END= in the INFO field [info, infoEnd), read as tabix
// and htslib read it; 0 where there is none.
long long readInfoEnd(const char *info, const char *infoEnd);

// Reads data lines as tabix reads them and numbers their contigs in the order
// they first appear.
class TabixIntervals
{
public:
    // readsEnd: whether INFO's END= reaches the files; where it is dropped,
    // tabix finds only POS and REF in them.
    explicit TabixIntervals(bool readsEnd = true) : readsEnd(readsEnd) {}

    // line: a data line without its line end (at least up to INFO). False when
    // tabix would refuse the line: no POS column, or no number at its start.
    bool read(const char *line, size_t size, TabixInterval &interval);

    const std::vector<std::string> &contigNames() const { return contigs.names(); }

private:
    const bool readsEnd;
    ContigRuns contigs;
};

// The lengths the header's ##contig lines give, by ID, as tabix reads them;
// those without one are left out.
std::unordered_map<std::string, long long> declaredContigLengths(const char *header, size_t size);

// The number of CSI levels `tabix -C` (min_shift 14) gives a VCF whose header
// is `header`: enough for the longest ##contig length, at least 6.
int tabixCsiLevels(const char *header, size_t size);

#endif // TABIXINTERVAL_H
