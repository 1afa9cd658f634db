/*
 * Counts the alleles and genotypes of one data line over a chosen set of sample columns. startLine
 * must come first: it finds where GT stands in FORMAT and makes room for the line's alleles. count
 * then clears the counters and reads each chosen sample, and addTo adds the outcome to running
 * totals.
 */
#include "genotypetally.h"

#include "vcfline.h"

#include <algorithm>

void GenotypeTally::startLine(const char *line, const char *formatEnd)
{
    const char *const alt = skipTabs(line, formatEnd, 4);
    const char *const format = alt ? skipTabs(alt, formatEnd, 4) : nullptr;
    genotypePlace = format ? formatKeyPlace(format, formatEnd, "GT", 2) : -1;
    alts = format ? altAlleleCount(alt, findTab(alt, formatEnd)) : 0;
    // The vectors only grow, so entries past alts may be left from an earlier line; only 0 to alts
    // hold this line's counts.
    if (alleles.size() < size_t(alts) + 1)
        alleles.resize(size_t(alts) + 1);
    if (fillCounts && fills.size() < size_t(alts) + 1)
        fills.resize(size_t(alts) + 1);
}

void GenotypeTally::count(const SampleField *fields, const int *columns, const int *columnsEnd)
{
    std::fill(alleles.begin(), alleles.begin() + alts + 1, 0);
    called = samplesCalled = het = homAlt = missing = missingUnphased = 0;
    altCarried = false;
    sampleCount = int(columnsEnd - columns);
    if (fillCounts)
        std::fill(fills.begin(), fills.begin() + alts + 1, FillCounts());
    // Without GT the counters stay at zero, but sampleCount is already set.
    if (genotypePlace < 0)
        return;
    for (const int *column = columns; column != columnsEnd; ++column)
        countSample(subfieldAt(fields[*column], genotypePlace));
}

// An allele index beyond the line's ALT alleles is no allele AC or AN could
// count, but still one the sample carries.
void GenotypeTally::countSample(const SampleField &genotype)
{
    // An empty subfield yields no allele at all, so the loop below could not mark it missing.
    bool anyMissing = genotype.begin == genotype.end;
    bool anyCalled = false;
    bool differ = false;
    long first = -1;
    int countedAlleles = 0;
    sampleAlleles.clear();
    bool unphasedMissing = anyMissing;
    forEachAllele(genotype.begin, genotype.end, [&](long allele, const char *begin, const char *) {
        if (allele < 0) {
            anyMissing = true;
            // The first test also keeps begin[-1] inside the genotype. "0/." and ".|0" count as
            // unphased missing, "0|." does not.
            unphasedMissing = unphasedMissing || begin == genotype.begin || begin[-1] != '|';
            return;
        }
        if (allele <= alts) {
            ++alleles[size_t(allele)];
            ++called;
            ++countedAlleles;
            if (fillCounts && std::find(sampleAlleles.begin(), sampleAlleles.end(), int(allele)) == sampleAlleles.end())
                sampleAlleles.push_back(int(allele));
        }
        anyCalled = true;
        altCarried = altCarried || allele > 0;
        differ = differ || (first >= 0 && allele != first);
        if (first < 0)
            first = allele;
    });
    samplesCalled += anyCalled;
    // As bcftools stats: a genotype with a missing allele is only missing.
    missing += anyMissing;
    missingUnphased += unphasedMissing;
    het += !anyMissing && differ;
    // One called allele is enough: a haploid "1" counts here as "1/1" does.
    homAlt += !anyMissing && !differ && first > 0;
    if (fillCounts && countedAlleles > 0)
        fillSample(anyMissing, countedAlleles);
}

// As +fill-tags sets its counts: each distinct allele of a het genotype
// once, the allele of a hom one twice, of a hemizygous one once.
void GenotypeTally::fillSample(bool partial, int calledAlleles)
{
    const bool hom = sampleAlleles.size() == 1;
    // With "./1" the sole allele is hemizygous and adds 1 to hemi; "1/1" adds 2 to hom, and "0/1"
    // adds 1 to het for both alleles.
    const bool hemi = partial || calledAlleles == 1;
    for (const int allele : sampleAlleles) {
        FillCounts &counts = fills[size_t(allele)];
        if (!hom)
            ++counts.het;
        else if (!hemi)
            counts.hom += 2;
        else
            ++counts.hemi;
    }
}

int GenotypeTally::filledNumber() const
{
    int number = 0;
    for (int allele = 0; allele <= alts; ++allele)
        number += filledCount(allele);
    return number;
}

void GenotypeTally::addTo(GenotypeCounts &counts) const
{
    // altCarried is a flag, so a line adds at most 1 however many samples carry an ALT allele.
    counts.altLines += altCarried;
    counts.het += het;
    counts.homAlt += homAlt;
    counts.missing += missing;
}
