#include "allelevalues.h"

#include "tabscan.h"

#include <cstring>

Places placesOf(AlleleNumbers::Per per)
{
    using Per = AlleleNumbers::Per;
    return per == Per::Alt ? Places::ByAlt : per == Per::Allele ? Places::ByAllele : Places::ByGenotype;
}

char *keptValues(Places places, const char *begin, const char *end, const unsigned char *kept, int alleles,
                 char *out)
{
    bool any = false;
    int place = 0;
    int first = 0;  // ByGenotype: the genotype first/second
    int second = 0;
    for (const char *value = begin;; ++place) {
        const char *const valueEnd = findByte(value, end, ',');
        bool keep = false;
        if (places == Places::ByAlt) {
            if (place + 1 >= alleles)
                break;
            keep = kept[place + 1];
        } else if (places == Places::ByAllele) {
            if (place >= alleles)
                break;
            keep = kept[place];
        } else {
            if (first >= alleles)
                break;
            keep = kept[first] && kept[second];
            if (++second > first)
                ++first, second = 0;
        }
        if (keep) {
            if (any)
                *out++ = ',';
            any = true;
            std::memcpy(out, value, size_t(valueEnd - value));
            out += valueEnd - value;
        }
        if (valueEnd == end)
            break;
        value = valueEnd + 1;
    }
    return out;
}

