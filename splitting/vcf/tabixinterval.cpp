#include "tabixinterval.h"

#include "vcfline.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

namespace {

// Where the value of INFO's END= starts, as tabix finds it: at the field's
// start, else after the first ";END=".
const char *endKey(std::string_view info)
{
    if (info.substr(0, 4) == "END=")
        return info.data() + 4;
    const size_t at = info.find(";END=");
    return at == std::string_view::npos ? nullptr : info.data() + at + 5;
}

int64_t saturatingAdd(int64_t a, int64_t b)
{
    return a > INT64_MAX - b ? INT64_MAX : a + b;
}

} // namespace

long long readInfoEnd(const char *info, const char *infoEnd)
{
    const char *const value = endKey(std::string_view(info, size_t(infoEnd - info)));
    bool read = false;
    return value && *value != '.' ? readNumberAsC(value, infoEnd, 0, read) : 0;
}

bool TabixIntervals::read(const char *line, size_t size, TabixInterval &interval)
{
    const char *const end = line + size;
    const char *field = line;
    const char *fieldEnd = std::find(field, end, '\t');
    const char *const name = field;
    const size_t nameSize = size_t(fieldEnd - field);
    bool hasPosition = false;
    int64_t beg = 0;
    int64_t last = 0;
    for (int column = 1; field <= end; ++column) {
        if (column == 2) {
            // The number may run past the column as C reads it: the bound is
            // the line's end, as for tabix.
            const long long position = readNumberAsC(field, end, 0, hasPosition);
            if (!hasPosition)
                return false;
            beg = std::max<long long>(position == LLONG_MIN ? position : position - 1, 0);
            last = std::max<long long>(position, 1);
        } else if (column == 4) {
            if (fieldEnd != field)
                last = saturatingAdd(beg, fieldEnd - field);
        } else if (column == 8) {
            // tabix ignores an END at or before the start.
            const long long infoEnd = readsEnd ? readInfoEnd(field, fieldEnd) : 0;
            if (infoEnd > beg)
                last = infoEnd;
            break;
        }
        if (fieldEnd == end)
            break;
        field = fieldEnd + 1;
        fieldEnd = std::find(field, end, '\t');
    }
    if (!hasPosition)
        return false;
    interval.contig = contigs.idOf(name, nameSize);
    interval.beg = beg;
    interval.end = last;
    return true;
}

namespace {

// The length a ##contig line gives, as tabix reads it; 0 for none.
long long contigLineLength(std::string_view line)
{
    const size_t key = line.find("length", 8);
    if (key == std::string_view::npos)
        return 0;
    const char *p = line.data() + key + 6;
    const char *const end = line.data() + line.size();
    while (p != end && (*p == ' ' || *p == '='))
        ++p;
    bool read = false;
    return std::max(readNumberAsC(p, end, 10, read), 0LL);
}

// Calls take(line) for each ##contig line of the header.
template<typename Take>
void forEachContigLine(const char *header, size_t size, Take take)
{
    const std::string_view text(header, size);
    for (size_t start = 0; start < text.size();) {
        const size_t lineEnd = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, lineEnd - start);
        start = lineEnd + 1;
        if (line.substr(0, 8) == "##contig")
            take(line);
    }
}

} // namespace

std::unordered_map<std::string, long long> declaredContigLengths(const char *header, size_t size)
{
    std::unordered_map<std::string, long long> lengths;
    forEachContigLine(header, size, [&](std::string_view line) {
        const size_t id = line.find("ID=");
        const long long length = contigLineLength(line);
        if (id == std::string_view::npos || length <= 0)
            return;
        const size_t nameEnd = std::min(line.find(',', id), line.find('>', id));
        lengths.emplace(std::string(line.substr(id + 3, std::min(nameEnd, line.size()) - id - 3)), length);
    });
    return lengths;
}

int tabixCsiLevels(const char *header, size_t size)
{
    long long longest = 0;
    forEachContigLine(header, size, [&](std::string_view line) { longest = std::max(longest, contigLineLength(line)); });
    int levels = csiBaseLevels;
    // Room for the longest contig and a little more, as tabix gives it.
    const int64_t needed = saturatingAdd(longest, 256);
    for (int64_t reach = int64_t(1) << (tabixMinShift + 3 * levels); needed > reach && reach <= INT64_MAX >> 3; reach <<= 3)
        ++levels;
    return levels;
}
