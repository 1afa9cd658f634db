#ifndef REGIONS_H
#define REGIONS_H

#include <QByteArray>
#include <QList>

#include <string>
#include <vector>

// A stretch of one contig, 1-based and inclusive.
struct Region
{
    static constexpr qint64 contigEnd = (qint64(1) << 62);

    QByteArray contig;
    qint64 from = 1;
    qint64 to = contigEnd;
};

// "CHR", "CHR:FROM" or "CHR:FROM-TO", comma-separated. On failure, bad is the
// malformed region.
bool parseRegions(const QByteArray &text, QList<Region> &regions, QByteArray &bad);
// Lines of CHR, FROM and TO, tab-separated; '#' lines and empty lines are
// skipped. On failure, bad is the malformed line.
bool parseRegionsFile(const QByteArray &text, QList<Region> &regions, QByteArray &bad);

// Tells whether a data line's CHROM and POS lie in one of the regions. The
// regions are merged and sorted per contig, contigs in the order first given.
class RegionFilter
{
public:
    struct Range
    {
        qint64 from;
        qint64 to;

        bool contains(qint64 pos) const { return pos >= from && pos <= to; }
    };
    struct Contig
    {
        QByteArray name;
        std::vector<Range> ranges;  // sorted, disjoint
    };

    explicit RegionFilter(const QList<Region> &regions);

    // line: a data line without its LF.
    bool contains(const char *line, const char *end);
    const std::vector<Contig> &contigs() const { return merged; }

private:
    const Contig *findContig(const char *name, size_t size);

    std::vector<Contig> merged;
    // The last line's contig: lines come in runs of one contig.
    std::string lastName;
    const Contig *lastContig = nullptr;
    bool lastKnown = false;
};

#endif // REGIONS_H
