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
// what GenotypeCounts adds up. startLine() once a line, count() once a file.
// Nothing allocates once the vector has grown to the most alleles of a line.
class GenotypeTally
{
public:
    // line: a data line; formatEnd: the end of its FORMAT column.
    void startLine(const char *line, const char *formatEnd);
    bool lineHasGenotypes() const { return genotypePlace >= 0; }
    void count(const SampleField *fields, const int *columns, const int *columnsEnd);
    void addTo(GenotypeCounts &counts) const;

    int altAlleles() const { return alts; }
    // Called ALT allele i (from 1) of the line; REF is 0.
    int alleleCount(int allele) const { return alleles[size_t(allele)]; }
    int calledAlleles() const { return called; }
    int calledSamples() const { return samplesCalled; }

private:
    void countSample(const SampleField &genotype);

    int genotypePlace = -1;
    int alts = 0;
    std::vector<int> alleles;
    int called = 0;
    int samplesCalled = 0;
    bool altCarried = false;
    int het = 0;
    int homAlt = 0;
    int missing = 0;
};

#endif // GENOTYPETALLY_H
