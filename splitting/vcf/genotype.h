#ifndef GENOTYPE_H
#define GENOTYPE_H

// Reading GT, the one FORMAT subfield the split itself looks into: for
// --alt-only, the filters' GT tests and the counts of what a file holds.

#include "tabscan.h"

#include <charconv>
#include <cstddef>

// One sample's field of a data line.
struct SampleField
{
    const char *begin;
    const char *end;
};

// The number of ALT alleles an ALT column names; none for ".".
inline int altAlleleCount(const char *alt, const char *end)
{
    if (alt == end || (end - alt == 1 && *alt == '.'))
        return 0;
    int count = 1;
    for (const char *p = alt; p != end; ++p)
        count += *p == ',';
    return count;
}

// Where key stands among the ':'-separated keys of FORMAT, from 0; -1 when absent.
inline int formatKeyPlace(const char *format, const char *formatEnd, const char *key, size_t keySize)
{
    int place = 0;
    for (const char *name = format; name <= formatEnd; ++place) {
        const char *nameEnd = findByte(name, formatEnd, ':');
        if (size_t(nameEnd - name) == keySize && std::memcmp(name, key, keySize) == 0)
            return place;
        name = nameEnd + 1;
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

// The subfield at place of a sample field; empty at the field's end when
// the field has fewer subfields or place is -1.
inline SampleField subfieldAt(const SampleField &field, int place)
{
    SampleField found{field.end, field.end};
    findSubfield(field.begin, field.end, place, found);
    return found;
}

// Calls take(allele, begin, end) for each allele [begin, end) of a GT
// value, separated by '/' or '|': its index, or -1 for "." and anything else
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

// Whether FORMAT starts with GT.
inline bool startsWithGenotype(const char *format, const char *end)
{
    return end - format >= 2 && format[0] == 'G' && format[1] == 'T' && (end - format == 2 || format[2] == ':');
}

// Whether a field whose first subfield is GT holds an allele index other
// than 0: any digit but 0 makes one.
inline bool holdsAltAllele(const char *field, const char *end)
{
    for (; field != end && *field != ':'; ++field) {
        if (*field >= '1' && *field <= '9')
            return true;
    }
    return false;
}

#endif // GENOTYPE_H
