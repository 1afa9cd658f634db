#include "regions.h"

#include "vcfline.h"

#include <algorithm>
#include <cstring>

namespace {

// A position of 1 or more; -1 otherwise.
qint64 parsePosition(const QByteArray &text)
{
    const qint64 value = parseNumber(text.constData(), text.constData() + text.size());
    return value >= 1 ? value : -1;
}

bool parseRegion(const QByteArray &text, Region &region)
{
    const qsizetype colon = text.lastIndexOf(':');
    region.contig = colon < 0 ? text : text.left(colon);
    if (region.contig.isEmpty())
        return false;
    if (colon < 0)
        return true;
    const QByteArray range = text.mid(colon + 1);
    const qsizetype dash = range.indexOf('-');
    region.from = parsePosition(dash < 0 ? range : range.left(dash));
    region.to = dash < 0 ? Region::contigEnd : parsePosition(range.mid(dash + 1));
    return region.from > 0 && region.to >= region.from;
}

} // namespace

bool parseRegions(const QByteArray &text, QList<Region> &regions, QByteArray &bad)
{
    for (const QByteArray &part : text.split(',')) {
        Region region;
        if (!parseRegion(part, region)) {
            bad = part;
            return false;
        }
        regions.append(region);
    }
    return true;
}

bool parseRegionsFile(const QByteArray &text, QList<Region> &regions, QByteArray &bad)
{
    for (const QByteArray &line : listFileLines(text)) {
        if (line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        Region region;
        if (fields.size() >= 3) {
            region.contig = fields.at(0);
            region.from = parsePosition(fields.at(1));
            region.to = parsePosition(fields.at(2));
        }
        if (region.contig.isEmpty() || region.from <= 0 || region.to < region.from) {
            bad = line;
            return false;
        }
        regions.append(region);
    }
    return true;
}

RegionFilter::RegionFilter(const QList<Region> &regions)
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
