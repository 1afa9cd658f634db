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
    // The whole text of a region with a colon: the contig it names when the
    // input has a contig of that name (HLA-A*01:01).
    QByteArray wholeName;
};

// What is wrong with a malformed region (its text, or the line of a regions
// file) and, for a position, the position's text.
struct RegionProblem
{
    enum class Kind { None, Empty, NoContig, NotANumber, PositionZero, FromAfterTo, UnclosedBrace, FewFields };
    Kind kind = Kind::None;
    QByteArray region;
    QByteArray position;
};

// "CHR", "CHR:FROM" or "CHR:FROM-TO", comma-separated, as htslib reads them:
// the last colon ends CHR, "{CHR}" encloses a name with colons or commas, and
// a comma between digits of a position followed by three digits groups them
// (20:1,000-2,000 is 20:1000-2000); any other comma separates regions.
bool parseRegions(const QByteArray &text, QList<Region> &regions, RegionProblem &problem);
// Lines of CHR, FROM and TO, tab-separated; '#' lines and empty lines are
// skipped.
bool parseRegionsFile(const QByteArray &text, QList<Region> &regions, RegionProblem &problem);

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

    // Takes each region whose whole text is one of the input's contig names
    // (its ##contig lines) as that whole contig; without such a line, the
    // last colon ends the contig name.
    void resolveNames(const QList<QByteArray> &contigNames);

    // line: a data line without its LF.
    bool contains(const char *line, const char *end);
    const std::vector<Contig> &contigs() const { return merged; }
    // The input's contigs as far as they are known: its index's, else its
    // ##contig lines' and those of the lines read.
    QList<QByteArray> heldContigs(const QList<QByteArray> &indexed, const QList<QByteArray> &declared) const;
    // The regions' contigs that are not among held: they select nothing.
    QList<QByteArray> absentContigs(const QList<QByteArray> &held) const;

private:
    const Contig *findContig(const char *name, size_t size);
    void merge();

    QList<Region> given;
    std::vector<Contig> merged;
    // The last line's contig: lines come in runs of one contig.
    std::string lastName;
    const Contig *lastContig = nullptr;
    bool lastKnown = false;
    // The contigs of the lines contains() was asked about, in first-seen order.
    QList<QByteArray> seen;
};

#endif // REGIONS_H
