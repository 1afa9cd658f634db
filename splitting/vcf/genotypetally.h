#ifndef GENOTYPETALLY_H
#define GENOTYPETALLY_H

#include "genotype.h"

#include <QtGlobal>

#include <vector>

// What one output file's sample fields hold: alt lines have an ALT allele
// in one of its samples' GT; het, homAlt and missing count genotypes (alleles
// that differ; all alleles one ALT, haploid included; any "." allele, which
// makes the genotype neither het nor homAlt, as bcftools stats counts them).
struct GenotypeCounts
{
    qint64 altLines = 0;
    qint64 het = 0;
    qint64 homAlt = 0;
    qint64 missing = 0;
};

// The genotypes of one file's samples on one line: how often each allele is
// called (INFO's AC and AN), how many samples have a called allele (NS), and
// what GenotypeCounts adds up; with fillCounts, also the het, hom and hemi
// counts of +fill-tags. startLine() once a line, count() once a file.
// Nothing allocates once the vectors have grown to the most alleles of a line.
class GenotypeTally
{
public:
    explicit GenotypeTally(bool fillCounts = false) : fillCounts(fillCounts) {}

    // line: a data line; formatEnd: the end of its FORMAT column.
    void startLine(const char *line, const char *formatEnd);
    bool lineHasGenotypes() const { return genotypePlace >= 0; }
    void count(const SampleField *fields, const int *columns, const int *columnsEnd);
    void addTo(GenotypeCounts &counts) const;

    int altAlleles() const { return alts; }
    // Whether a sample's GT holds an allele other than REF.
    bool carriesAlt() const { return altCarried; }
    // Called ALT allele i (from 1) of the line; REF is 0.
    int alleleCount(int allele) const { return alleles[size_t(allele)]; }
    int calledAlleles() const { return called; }
    int calledSamples() const { return samplesCalled; }
    int samples() const { return sampleCount; }
    // Genotypes with a "." allele not after a '|', or none: F_MISSING's, as
    // bcftools' filters find them ("1|." is not one).
    int unphasedMissing() const { return missingUnphased; }

    // As +fill-tags counts allele i (REF is 0): once per het genotype that
    // holds it, twice per hom one, once per hemizygous one (one allele
    // called, or some missing); AN and AC are their sums.
    int hetCount(int allele) const { return fills[size_t(allele)].het; }
    int homCount(int allele) const { return fills[size_t(allele)].hom; }
    int hemiCount(int allele) const { return fills[size_t(allele)].hemi; }
    int filledCount(int allele) const { return hetCount(allele) + homCount(allele) + hemiCount(allele); }
    int filledNumber() const;

private:
    struct FillCounts
    {
        int het = 0;
        int hom = 0;
        int hemi = 0;
    };

    void countSample(const SampleField &genotype);
    void fillSample(bool partial, int called);

    const bool fillCounts;
    std::vector<FillCounts> fills;
    std::vector<int> sampleAlleles;  // the distinct ones of the sample
    int sampleCount = 0;

    int genotypePlace = -1;
    int alts = 0;
    std::vector<int> alleles;
    int called = 0;
    int samplesCalled = 0;
    bool altCarried = false;
    int het = 0;
    int homAlt = 0;
    int missing = 0;
    int missingUnphased = 0;
};

#endif // GENOTYPETALLY_H
