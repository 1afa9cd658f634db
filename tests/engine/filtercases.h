#ifndef FILTERCASES_H
#define FILTERCASES_H

// Seeded cohorts and -i/-e expressions for comparing filters with bcftools:
// small cohorts full of what filters trip on, and expressions from the
// grammar of -i/-e, its case variants and edges, and from beyond it.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>

#include <cstdint>

// A cohort's VCF text and its sample names, in column order.
struct FilterCohort
{
    QByteArray vcf;
    QList<QByteArray> samples;
};

// One expression and what the comparison needs to know of it.
struct FilterCase
{
    QByteArray option;  // "-i" or "-e"
    QByteArray expression;
    QByteArray negated;               // of an expression "!(A)": A
    bool beyondGrammar = false;       // a part -i/-e need not take
    bool testsType = false;           // TYPE, in any case
    QList<QPair<QByteArray, int>> infoIndexes;  // INFO/TAG[N]: TAG and N
    QSet<QByteArray> wholeInfoTags;   // INFO tags read without an index
    QSet<QByteArray> formatTags;      // FORMAT tags read, but GT
    QList<QByteArray> samples;        // -S: one file of these, in this order; empty: a file per sample
};

// Multi-allelic sites, Number=A/R/G tags, Flags, strings with commas,
// missing values, lines without GT, haploid and polyploid calls, several
// FILTERs: the same cohort for the same seed.
FilterCohort generateCohort(uint64_t seed);

// count cases for a cohort: the same cases for the same seed.
QList<FilterCase> generateCases(uint64_t seed, int count);

#endif // FILTERCASES_H
