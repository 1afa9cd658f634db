#include "allelevalues.h"

#include "tabscan.h"

#include <algorithm>
#include <cstring>

void AllelePlaces::setAlleles(int alleles)
{
    if (identity.size() == size_t(alleles))
        return;
    identity.resize(size_t(alleles));
    for (int allele = 0; allele < alleles; ++allele)
        identity[size_t(allele)] = allele;
    for (Order &order : orders)
        order.made = 0, order.complete = false;
}

// The genotypes as sorted alleles, compared from the largest allele down
// (for ploidy 3: 000, 001, 011, 111, 002, 012, ...): each next one raises
// the first allele below a larger one (or the last) and sets those before
// it to 0.
void AllelePlaces::makeOrder(int ploidy, size_t most, Order &order) const
{
    const size_t size = std::min(genotypeCount(int(identity.size()), ploidy, most), most);
    const int last = int(identity.size()) - 1;
    const size_t width = size_t(ploidy);
    if (order.alleles.size() < size * width)
        order.alleles.resize(size * width);
    int *genotype = order.alleles.data();
    std::fill(genotype, genotype + width, 0);
    for (size_t place = 1; place < size; ++place, genotype += width) {
        int raised = 0;
        while (raised + 1 < ploidy && genotype[raised] == genotype[raised + 1])
            ++raised;
        int *const next = genotype + width;
        std::fill(next, next + raised, 0);
        next[raised] = genotype[raised] + 1;
        std::copy(genotype + raised + 1, genotype + width, next + raised + 1);
    }
    order.made = size;
    order.complete = genotype[0] == last;  // the last genotype is all the last allele
}

size_t genotypeCount(int alleles, int ploidy, size_t most)
{
    // C(alleles + ploidy - 1, ploidy), each step a whole number.
    size_t count = 1;
    for (int i = 1; i <= ploidy && count <= most; ++i)
        count = count * size_t(alleles - 1 + i) / size_t(i);
    return std::min(count, most + 1);
}

namespace {

// Whether the ploidy alleles at genotype are all kept; most lists are per
// allele or diploid.
bool holdsKept(const int *genotype, int ploidy, const unsigned char *kept)
{
    if (ploidy == 1)
        return kept[genotype[0]];
    if (ploidy == 2)
        return kept[genotype[0]] && kept[genotype[1]];
    return std::all_of(genotype, genotype + ploidy, [kept](int allele) { return kept[allele] != 0; });
}

} // namespace

char *keptValues(const AllelePlaces::Places &places, const unsigned char *kept, const char *begin, const char *end,
                 char *out)
{
    bool any = false;
    const int *alleles = places.alleles;
    for (size_t place = 0; place < places.size; ++place, alleles += places.ploidy) {
        const char *const valueEnd = findByte(begin, end, ',');
        if (holdsKept(alleles, places.ploidy, kept)) {
            if (any)
                *out++ = ',';
            any = true;
            std::memcpy(out, begin, size_t(valueEnd - begin));
            out += valueEnd - begin;
        }
        if (valueEnd == end)
            break;
        begin = valueEnd + 1;
    }
    return out;
}
