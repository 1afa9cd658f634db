#ifndef ALLELEVALUES_H
#define ALLELEVALUES_H

// The values of a Number=A, R or G list that stay when some ALT alleles go.

#include <algorithm>
#include <cstddef>
#include <vector>

// The alleles each place of such a list stands for: ALT alleles from 1
// (A), alleles from 0 (R, and G of a haploid sample), or the genotypes of
// a ploidy in VCF's order (G). A genotype order is made once per ploidy
// and number of alleles; nothing allocates once the buffers have grown.
class AllelePlaces
{
public:
    struct Places
    {
        const int *alleles;  // ploidy alleles per place
        int ploidy;
        size_t size;
    };

    // The line's alleles, REF among them.
    void setAlleles(int alleles);
    Places byAlt() const { return {identity.data() + 1, 1, identity.size() - 1}; }
    Places byAllele() const { return {identity.data(), 1, identity.size()}; }
    // The first `most` genotypes of ploidy at least (all there are when fewer).
    Places byGenotype(int ploidy, size_t most)
    {
        if (orders.size() <= size_t(ploidy))
            orders.resize(size_t(ploidy) + 1);
        Order &order = orders[size_t(ploidy)];
        if (order.made < most && !order.complete)
            makeOrder(ploidy, most, order);
        return {order.alleles.data(), ploidy, order.made};
    }

private:
    struct Order
    {
        std::vector<int> alleles;
        size_t made = 0;
        bool complete = false;  // made holds all the genotypes there are
    };
    void makeOrder(int ploidy, size_t most, Order &order) const;

    std::vector<int> identity;  // 0, 1, ... for each allele
    std::vector<Order> orders;  // by ploidy
};

// How many values a comma-separated list holds.
inline int valueCount(const char *begin, const char *end)
{
    return 1 + int(std::count(begin, end, ','));
}

// How many genotypes of ploidy the alleles make (the values of a Number=G
// list), or `most` + 1 when there are more than `most`.
size_t genotypeCount(int alleles, int ploidy, size_t most);

// The values of [begin, end) whose places hold only kept alleles (kept: a
// flag per allele), comma-separated; values past the places go.
char *keptValues(const AllelePlaces::Places &places, const unsigned char *kept, const char *begin, const char *end,
                 char *out);

#endif // ALLELEVALUES_H
