#include "regions.h"

#include "tabixinterval.h"
#include "vcfline.h"

#include <algorithm>
#include <cstring>

namespace {

using Problem = RegionProblem::Kind;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the comma at `at` groups digits: a digit before it, exactly three
// after it.
bool isDigitGroupComma(const QByteArray &text, qsizetype at)
{
    if (at == 0 || !isDigit(text.at(at - 1)))
        return false;
    for (qsizetype i = at + 1; i <= at + 3; ++i) {
        if (i >= text.size() || !isDigit(text.at(i)))
            return false;
    }
    return at + 4 == text.size() || !isDigit(text.at(at + 4));
}

// A position of 1 or more, digit groups' commas dropped; any other comma
// makes it no number.
Problem parsePosition(QByteArray text, qint64 &value, RegionProblem &problem)
{
    problem.position = text;
    for (qsizetype at = text.indexOf(','); at >= 0; at = text.indexOf(',', at + 1)) {
        if (!isDigitGroupComma(text, at))
            return Problem::NotANumber;
    }
    text.replace(',', QByteArray());
    value = parseNumber(text.constData(), text.constData() + text.size());
    return value < 0 ? Problem::NotANumber : value == 0 ? Problem::PositionZero : Problem::None;
}

// FROM, and TO unless the region runs to the contig's end.
Problem parseBounds(const QByteArray &from, const QByteArray *to, Region &region, RegionProblem &problem)
{
    if (const Problem fromProblem = parsePosition(from, region.from, problem); fromProblem != Problem::None)
        return fromProblem;
    if (to) {
        if (const Problem toProblem = parsePosition(*to, region.to, problem); toProblem != Problem::None)
            return toProblem;
    }
    return region.to >= region.from ? Problem::None : Problem::FromAfterTo;
}

// POS (that position alone), FROM- (to the contig's end) or FROM-TO.
Problem parseRange(const QByteArray &range, Region &region, RegionProblem &problem)
{
    const qsizetype dash = range.indexOf('-');
    if (dash < 0)
        return parseBounds(range, &range, region, problem);
    const QByteArray to = range.mid(dash + 1);
    const bool toEnd = dash > 0 && to.isEmpty();
    return parseBounds(range.left(dash), toEnd ? nullptr : &to, region, problem);
}

Problem parseRegion(const QByteArray &text, Region &region, RegionProblem &problem)
{
    if (text.isEmpty())
        return Problem::Empty;
    qsizetype colon = -1;
    if (text.startsWith('{')) {
        const qsizetype close = text.indexOf('}');
        if (close < 0 || (close + 1 < text.size() && text.at(close + 1) != ':'))
            return Problem::UnclosedBrace;
        region.contig = text.mid(1, close - 1);
        colon = close + 1 < text.size() ? close + 1 : -1;
    } else {
        colon = text.lastIndexOf(':');
        region.contig = colon < 0 ? text : text.left(colon);
        if (colon >= 0)
            region.wholeName = text;
    }
    if (region.contig.isEmpty())
        return Problem::NoContig;
    return colon < 0 ? Problem::None : parseRange(text.mid(colon + 1), region, problem);
}

// Whether the comma at `at` groups the digits of a position: one in the
// part after a colon.
bool groupsDigits(const QByteArray &text, qsizetype at, qsizetype regionStart)
{
    return text.lastIndexOf(':', at) >= regionStart && isDigitGroupComma(text, at);
}

// The regions of a comma-separated list, braces and digit groups kept whole.
QList<QByteArray> splitRegions(const QByteArray &text)
{
    QList<QByteArray> parts;
    qsizetype start = 0;
    bool inBraces = false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char c = text.at(at);
        if (c == '{' && at == start)
            inBraces = true;
        else if (c == '}')
            inBraces = false;
        else if (c == ',' && !inBraces && !groupsDigits(text, at, start)) {
            parts.append(text.mid(start, at - start));
            start = at + 1;
        }
    }
    parts.append(text.mid(start));
    return parts;
}

// Lines a regions file holds besides regions: comments, and a BED file's
// track and browser lines.
bool isCommentLine(const QByteArray &line)
{
    return line.startsWith('#') || line.startsWith("track ") || line.startsWith("track\t")
        || line.startsWith("browser ") || line.startsWith("browser\t") || line == "track" || line == "browser";
}

// START and END of a BED line: 0-based, END not included. END equal to START
// covers nothing: the region is returned empty (FROM past TO).
Problem parseBedBounds(const QByteArray &start, const QByteArray &end, Region &region, RegionProblem &problem)
{
    qint64 zeroBased = 0;
    problem.position = start;
    const Problem startProblem = start == "0" ? Problem::None : parsePosition(start, zeroBased, problem);
    if (startProblem != Problem::None)
        return startProblem;
    if (const Problem endProblem = parsePosition(end, region.to, problem); endProblem != Problem::None)
        return endProblem;
    region.from = zeroBased + 1;
    return region.to >= zeroBased ? Problem::None : Problem::FromAfterTo;
}

// CHR and POS, CHR, FROM and TO, or a BED line's CHR, START and END.
Problem parseFileLine(const QList<QByteArray> &fields, bool bed, Region &region, RegionProblem &problem)
{
    if (fields.size() < (bed ? 3 : 2))
        return Problem::FewFields;
    if (fields.at(0).isEmpty())
        return Problem::NoContig;
    if (bed)
        return parseBedBounds(fields.at(1), fields.at(2), region, problem);
    const QByteArray &to = fields.size() > 2 ? fields.at(2) : fields.at(1);
    return parseBounds(fields.at(1), &to, region, problem);
}

// The stretch of a data line that has to meet a region, 1-based and
// inclusive, as htslib reads it: the record runs over REF, or to INFO's END
// where that is not before POS; the variant starts after the bases REF
// shares with every ALT (with none, after the record), so an insertion's
// stretch ends before it starts.
struct LineSpan
{
    qint64 from;
    qint64 to;
};

qint64 sharedLeadingBases(const char *ref, const char *refEnd, const char *alts, const char *altsEnd, qint64 most)
{
    if (altsEnd - alts == 1 && *alts == '.')
        return most;
    qint64 shared = most;
    for (const char *alt = alts; alt <= altsEnd && shared > 0;) {
        const char *const altEnd = std::find(alt, altsEnd, ',');
        qint64 same = 0;
        while (ref + same != refEnd && alt + same != altEnd && ref[same] == alt[same])
            ++same;
        shared = std::min(shared, same);
        alt = altEnd + 1;
    }
    return shared;
}

bool lineSpan(const char *line, const char *end, RegionOverlap overlap, LineSpan &span)
{
    const qint64 pos = linePosition(line, end);
    if (pos <= 0)
        return false;
    span = {pos, pos};
    if (overlap == RegionOverlap::Position)
        return true;
    const char *const ref = skipTabs(line, end, 3);
    const char *const alts = ref ? skipTabs(ref, end, 1) : nullptr;
    const char *const info = alts ? skipTabs(alts, end, 3) : nullptr;
    if (!info)
        return true;
    const char *const refEnd = alts - 1;
    const qint64 infoEnd = readInfoEnd(info, findTab(info, end));
    const qint64 length = infoEnd >= pos ? infoEnd - pos + 1 : qint64(refEnd - ref);
    span.to = pos + length - 1;
    if (overlap == RegionOverlap::Variant)
        span.from = pos + sharedLeadingBases(ref, refEnd, alts, findTab(alts, end), length);
    return true;
}

} // namespace

bool parseRegions(const QByteArray &text, QList<Region> &regions, RegionProblem &problem)
{
    for (const QByteArray &part : splitRegions(text)) {
        Region region;
        problem.kind = parseRegion(part, region, problem);
        if (problem.kind != Problem::None) {
            problem.region = part;
            return false;
        }
        regions.append(region);
    }
    return true;
}

bool parseRegionsFile(const QByteArray &text, bool bed, QList<Region> &regions, RegionProblem &problem)
{
    for (const QByteArray &line : listFileLines(text)) {
        if (isCommentLine(line))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        Region region;
        problem.kind = parseFileLine(fields, bed, region, problem);
        if (problem.kind != Problem::None) {
            problem.region = line;
            return false;
        }
        region.contig = fields.at(0);
        if (region.from <= region.to)
            regions.append(region);
    }
    return true;
}

bool isBedFileName(const QByteArray &path)
{
    const QByteArray name = path.toLower();
    return name.endsWith(".bed") || name.endsWith(".bed.gz");
}

QList<Region> resolvedRegions(const QList<Region> &regions, const QList<QByteArray> &contigNames)
{
    QList<Region> resolved = regions;
    for (Region &region : resolved) {
        if (!region.wholeName.isEmpty() && contigNames.contains(region.wholeName))
            region = Region{region.wholeName, 1, Region::contigEnd, QByteArray()};
    }
    return resolved;
}

RegionFilter::RegionFilter(const QList<Region> &regions, RegionOverlap overlap, bool exclude)
    : overlap(overlap), exclude(exclude)
{
    merge(regions);
}

void RegionFilter::merge(const QList<Region> &regions)
{
    for (const Region &region : regions) {
        auto contig = std::find_if(merged.begin(), merged.end(),
                                   [&](const Contig &c) { return c.name == region.contig; });
        if (contig == merged.end())
            contig = merged.insert(merged.end(), Contig{region.contig, {}});
        contig->ranges.push_back({region.from, region.to});
    }
    for (Contig &contig : merged) {
        std::vector<Range> &ranges = contig.ranges;
        std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.from < b.from; });
        // Only overlapping ranges merge: a variant that only inserts meets a
        // range that holds the bases on both sides of it, not two that meet there.
        std::vector<Range> joined;
        for (const Range &range : ranges) {
            if (!joined.empty() && range.from <= joined.back().to)
                joined.back().to = std::max(joined.back().to, range.to);
            else
                joined.push_back(range);
        }
        ranges = std::move(joined);
    }
}

const RegionFilter::Contig *RegionFilter::findContig(const char *name, size_t size)
{
    const int previous = seen.last();
    if (seen.idOf(name, size) != previous) {
        // Lines come in runs of a contig: this runs once a run.
        lastContig = nullptr;
        for (const Contig &contig : merged) {
            if (size_t(contig.name.size()) == size && std::memcmp(contig.name.constData(), name, size) == 0)
                lastContig = &contig;
        }
    }
    return lastContig;
}

bool RegionFilter::contains(const char *line, const char *end)
{
    const Contig *contig = findContig(line, size_t(findTab(line, end) - line));
    return (contig && meets(*contig, line, end)) != exclude;
}

// As htslib: a span meets a range that ends at or after its start and starts
// at or before its end. The ranges are disjoint and sorted, so only the first
// that ends at or after the span's start can.
bool RegionFilter::meets(const Contig &contig, const char *line, const char *end) const
{
    LineSpan span;
    if (!lineSpan(line, end, overlap, span))
        return false;
    const auto range = std::lower_bound(contig.ranges.begin(), contig.ranges.end(), span.from,
                                        [](const Range &r, qint64 from) { return r.to < from; });
    return range != contig.ranges.end() && range->from <= span.to;
}

QList<QByteArray> RegionFilter::heldContigs(const QList<QByteArray> &indexed, const QList<QByteArray> &declared) const
{
    QList<QByteArray> held = declared;
    QList<QByteArray> read;
    for (const std::string &name : seen.names())
        read.append(QByteArray::fromStdString(name));
    for (const QList<QByteArray> &names : {indexed, read}) {
        for (const QByteArray &name : names) {
            if (!held.contains(name))
                held.append(name);
        }
    }
    return held;
}

QList<QByteArray> RegionFilter::absentContigs(const QList<QByteArray> &held) const
{
    QList<QByteArray> absent;
    for (const Contig &contig : merged) {
        if (!held.contains(contig.name))
            absent.append(contig.name);
    }
    return absent;
}
