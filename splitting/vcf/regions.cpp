#include "regions.h"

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

Problem parseRange(const QByteArray &range, Region &region, RegionProblem &problem)
{
    const qsizetype dash = range.indexOf('-');
    const QByteArray to = range.mid(dash + 1);
    return parseBounds(dash < 0 ? range : range.left(dash), dash < 0 ? nullptr : &to, region, problem);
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

bool parseRegionsFile(const QByteArray &text, QList<Region> &regions, RegionProblem &problem)
{
    for (const QByteArray &line : listFileLines(text)) {
        if (line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        Region region;
        problem.kind = fields.size() < 3 ? Problem::FewFields
            : fields.at(0).isEmpty()     ? Problem::NoContig
                                         : parseBounds(fields.at(1), &fields.at(2), region, problem);
        if (problem.kind != Problem::None) {
            problem.region = line;
            return false;
        }
        region.contig = fields.at(0);
        regions.append(region);
    }
    return true;
}

RegionFilter::RegionFilter(const QList<Region> &regions) : given(regions)
{
    merge();
}

void RegionFilter::resolveNames(const QList<QByteArray> &contigNames)
{
    bool changed = false;
    for (Region &region : given) {
        if (!region.wholeName.isEmpty() && contigNames.contains(region.wholeName)) {
            region = Region{region.wholeName, 1, Region::contigEnd, QByteArray()};
            changed = true;
        }
    }
    if (changed)
        merge();
}

void RegionFilter::merge()
{
    merged.clear();
    lastKnown = false;
    for (const Region &region : std::as_const(given)) {
        auto contig = std::find_if(merged.begin(), merged.end(),
                                   [&](const Contig &c) { return c.name == region.contig; });
        if (contig == merged.end())
            contig = merged.insert(merged.end(), Contig{region.contig, {}});
        contig->ranges.push_back({region.from, region.to});
    }
    for (Contig &contig : merged) {
        std::vector<Range> &ranges = contig.ranges;
        std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.from < b.from; });
        std::vector<Range> joined;
        for (const Range &range : ranges) {
            if (!joined.empty() && range.from <= joined.back().to + 1)
                joined.back().to = std::max(joined.back().to, range.to);
            else
                joined.push_back(range);
        }
        ranges = std::move(joined);
    }
}

const RegionFilter::Contig *RegionFilter::findContig(const char *name, size_t size)
{
    if (!lastKnown || lastName.size() != size || std::memcmp(lastName.data(), name, size) != 0) {
        lastName.assign(name, size);
        lastKnown = true;
        // Lines come in runs of a contig: this runs once a run.
        const QByteArray contigName(name, qsizetype(size));
        if (!seen.contains(contigName))
            seen.append(contigName);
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
    if (!contig)
        return false;
    const qint64 pos = linePosition(line, end);
    const auto after = std::upper_bound(contig->ranges.begin(), contig->ranges.end(), pos,
                                        [](qint64 p, const Range &r) { return p < r.from; });
    return after != contig->ranges.begin() && (after - 1)->contains(pos);
}

QList<QByteArray> RegionFilter::heldContigs(const QList<QByteArray> &indexed, const QList<QByteArray> &declared) const
{
    if (!indexed.isEmpty())
        return indexed;
    QList<QByteArray> held = declared;
    for (const QByteArray &name : seen) {
        if (!held.contains(name))
            held.append(name);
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
