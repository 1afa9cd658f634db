#ifndef SAMPLEFIELDS_H
#define SAMPLEFIELDS_H

// Reading a sample's field: its subfields by their place in FORMAT, and the
// allele indexes of its GT.

#include <charconv>
#include <cstddef>
#include <cstring>

// One sample's field of a data line, without its tab.
struct SampleField
{
    const char *begin;
    const char *end;
};

// The first byte in [p, end) that is byte, or end.
inline const char *findByte(const char *p, const char *end, char byte)
{
    const void *found = std::memchr(p, byte, size_t(end - p));
    return found ? static_cast<const char *>(found) : end;
}

// The place of key among FORMAT's ':'-separated keys [format, end), or -1.
inline int subfieldPlace(const char *format, const char *end, const char *key, size_t size)
{
    int place = 0;
    for (const char *candidate = format; candidate <= end; ++place) {
        const char *const candidateEnd = findByte(candidate, end, ':');
        if (size_t(candidateEnd - candidate) == size && std::memcmp(candidate, key, size) == 0)
            return place;
        candidate = candidateEnd + 1;
    }
    return -1;
}

// The subfield at place of the field [begin, end); false when the field
// has fewer subfields (or place is -1).
inline bool findSubfield(const char *begin, const char *end, int place, SampleField &subfield)
{
    if (place < 0)
        return false;
    const char *value = begin;
    for (int at = 0; at < place; ++at) {
        value = findByte(value, end, ':');
        if (value == end)
            return false;
        ++value;
    }
    subfield = {value, findByte(value, end, ':')};
    return true;
}

// Calls take(allele, begin, end) for each allele of the GT value [begin,
// end), those between '/' and '|': its index, or -1 for "." and anything
// that is not a number.
template<typename Take>
inline void forEachAllele(const char *begin, const char *end, Take take)
{
    for (const char *p = begin; p < end;) {
        const char *alleleEnd = p;
        while (alleleEnd != end && *alleleEnd != '/' && *alleleEnd != '|')
            ++alleleEnd;
        long allele = -1;
        if (alleleEnd - p == 1 && *p >= '0' && *p <= '9')
            allele = *p - '0';  // most alleles: a library call would cost more than the rest
        else if (p == alleleEnd || std::from_chars(p, alleleEnd, allele).ptr != alleleEnd || allele < 0)
            allele = -1;
        take(allele, p, alleleEnd);
        p = alleleEnd + 1;
    }
}

#endif // SAMPLEFIELDS_H
