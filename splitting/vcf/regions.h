#ifndef REGIONS_H
#define REGIONS_H

#include "contigruns.h"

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
    QByteArray wholeName{};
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

// "CHR", "CHR:POS" (that position), "CHR:FROM-" (to the contig's end) or
// "CHR:FROM-TO", comma-separated, as bcftools reads them:
// the last colon ends CHR, "{CHR}" encloses a name with colons or commas, and
// a comma between digits of a position followed by three digits groups them
// (20:1,000-2,000 is 20:1000-2000); any other comma separates regions.
bool parseRegions(const QByteArray &text, QList<Region> &regions, RegionProblem &problem);
// Lines of CHR and POS, or CHR, FROM and TO, tab-separated, further columns
// ignored; '#', "track" and "browser" lines and empty lines are skipped. In a
// BED file (bed) a line is CHR, START and END, 0-based and half-open: one
// whose END is its START covers nothing and is left out.
bool parseRegionsFile(const QByteArray &text, bool bed, QList<Region> &regions, RegionProblem &problem);
// Whether a regions file named path is BED, as htslib tells it: by its name.
bool isBedFileName(const QByteArray &path);

// The regions as an input reads them: each whose whole text is one of the
// input's contig names (its ##contig lines) taken as that whole contig;
// without such a line, the last colon ends the contig name.
QList<Region> resolvedRegions(const QList<Region> &regions, const QList<QByteArray> &contigNames);

// What of a data line has to meet a region for the line to be kept, as
// bcftools' --regions-overlap and --targets-overlap read it: POS alone; the
// record, from POS over REF (or to INFO's END); or the variant, the record
// without the leading bases that REF shares with every ALT.
enum class RegionOverlap { Position, Record, Variant };

// Tells whether a data line meets one of the regions (or, excluding, none of
// them). The regions, resolved against the input's contig names before, are
// sorted per contig and overlapping ones merged, contigs in the order first
// given; they do not change after.
class RegionFilter
{
public:
    struct Range
    {
        qint64 from;
        qint64 to;
    };
    struct Contig
    {
        QByteArray name;
        std::vector<Range> ranges;  // sorted, disjoint
    };

    explicit RegionFilter(const QList<Region> &regions, RegionOverlap overlap = RegionOverlap::Record,
                          bool exclude = false);

    // line: a data line without its LF. A POS that is not a plain number
    // lies in no region.
    bool contains(const char *line, const char *end);
    bool excludes() const { return exclude; }
    const std::vector<Contig> &contigs() const { return merged; }
    // The input's contigs as far as they are known: its ##contig lines',
    // its index's and those of the lines read, so that a read through the
    // index and a whole read name the same ones.
    QList<QByteArray> heldContigs(const QList<QByteArray> &indexed, const QList<QByteArray> &declared) const;
    // The regions' contigs that are not among held: they select nothing.
    QList<QByteArray> absentContigs(const QList<QByteArray> &held) const;

private:
    const Contig *findContig(const char *name, size_t size);
    void merge(const QList<Region> &regions);

    bool meets(const Contig &contig, const char *line, const char *end) const;

    const RegionOverlap overlap;
    const bool exclude;
    std::vector<Contig> merged;
    // The contigs of the lines contains() was asked about, and the ranges of
    // the last line's.
    ContigRuns seen;
    const Contig *lastContig = nullptr;
};

#endif // REGIONS_H
