#ifndef VARIANTSTATS_H
#define VARIANTSTATS_H

// What `bcftools stats -s SAMPLES` counts of the lines (SN, TSTV, ST) and
// of each sample's genotypes and depths (PSC, PSI), read from the text as
// htslib reads the record, so the numbers are bcftools' own.

#include "genotype.h"

#include <QtGlobal>

#include <cstdint>
#include <utility>
#include <vector>

// htslib's variant types (VCF_REF ... VCF_OVERLAP), as bits.
namespace VariantType {
constexpr int Ref = 0;
constexpr int Snp = 1;
constexpr int Mnp = 2;
constexpr int Indel = 4;
constexpr int Other = 8;
constexpr int Bnd = 16;
constexpr int Overlap = 32;
}

// One allele against REF as htslib's bcf_set_variant_type classes it:
// its type, its length change (negative for a deletion) and first base.
struct AlleleKind
{
    int type = VariantType::Ref;
    int length = 0;
    char first = 0;
};

AlleleKind alleleKind(const char *ref, const char *refEnd, const char *alt, const char *altEnd);

// REF and the ALT alleles of one line. Nothing allocates once the vector
// has grown to the most alleles of a line.
class LineAlleles
{
public:
    // line: a data line up to end; false when it has no ALT column.
    bool read(const char *line, const char *end);

    int alleleCount() const { return count; }  // REF included
    // Allele i (REF is 0); a REF-typed allele for an index the line lacks.
    const AlleleKind &allele(long i) const { return i >= 0 && i < count ? kinds[size_t(i)] : none; }
    int types() const { return lineTypes; }
    char refFirst() const { return kinds[0].first; }

private:
    std::vector<AlleleKind> kinds = std::vector<AlleleKind>(1);
    AlleleKind none;
    int count = 1;
    int lineTypes = VariantType::Ref;
};

// The numbers of SN, TSTV and ST, over every line.
struct SiteStats
{
    qint64 records = 0;
    qint64 noAlts = 0;
    qint64 snps = 0;
    qint64 mnps = 0;
    qint64 indels = 0;
    qint64 others = 0;
    qint64 multiallelic = 0;
    qint64 multiallelicSnps = 0;
    qint64 transitions = 0;
    qint64 transversions = 0;
    qint64 firstTransitions = 0;    // of the first ALT allele
    qint64 firstTransversions = 0;
    qint64 substitutions[16] = {};  // REF base << 2 | ALT base, A C G T

    void add(const LineAlleles &alleles);
};

// One sample's numbers of PSC and PSI.
struct SampleStats
{
    qint64 homRef = 0;
    qint64 homAlt = 0;
    qint64 het = 0;
    qint64 transitions = 0;
    qint64 transversions = 0;
    qint64 indels = 0;
    quint64 depthSum = 0;  // unsigned, as bcftools sums it
    qint64 depthCount = 0;
    qint64 singletons = 0;
    qint64 hapRef = 0;
    qint64 hapAlt = 0;
    qint64 missing = 0;
    qint64 insHets = 0;
    qint64 delHets = 0;
    qint64 insHoms = 0;
    qint64 delHoms = 0;
};

// Which of the chosen samples carry a genotype other than 0/0 on each line
// (haploid and missing ones left out): none, one of them, or several. A
// sample's singletons are the lines it alone carries.
class LineCarriers
{
public:
    static constexpr std::int32_t none = -1;
    static constexpr std::int32_t several = -2;

    static std::int32_t merged(std::int32_t a, std::int32_t b) { return a == none ? b : b == none ? a : several; }
    // What the samples of another share say of line `line` (from 0, in
    // the pass).
    void merge(size_t line, std::int32_t carrier);
    void addSingletons(std::vector<SampleStats> &samples) const;

private:
    std::vector<std::int32_t> carriers;  // by line
};

// Counts one thread's share of the chosen samples on each line into their
// SampleStats, which no other thread touches.
class SampleStatsCounter
{
public:
    // owned: (column, the sample's place in samples), each column once.
    SampleStatsCounter(std::vector<std::pair<int, int>> owned, SampleStats *samples);

    // line: a data line; formatEnd: the end of its FORMAT column; fields:
    // its sample fields by column, found up to found. Returns the line's
    // carrier among the owned samples (LineCarriers).
    std::int32_t count(const char *line, const char *formatEnd, const SampleField *fields, size_t found);

    // The same a sample at a time: a line's counting starts (false when it
    // has no ALT column or no FORMAT), then each owned sample's field, by
    // its place among the owned ones: true when it is the line's carrier.
    bool startLine(const char *line, const char *formatEnd);
    bool countSample(size_t owner, const SampleField &field) { return countSample(field, owned[owner].second); }
    int ownedSample(size_t owner) const { return owned[owner].second; }
    // Whether the owned samples are those of the columns, in that order.
    bool countsEach(const std::vector<int> &columns) const;

private:
    bool countSample(const SampleField &field, int sample);
    void findSubfields(const SampleField &field, SampleField &gt, SampleField &depth) const;
    bool countGenotype(const SampleField &gt, SampleStats &stats) const;
    void countDepth(const SampleField &value, SampleStats &stats) const;

    std::vector<std::pair<int, int>> owned;
    SampleStats *samples;
    LineAlleles alleles;
    int genotypePlace = -1;
    int depthPlace = -1;        // DP's, or AD's when FORMAT has no DP
    bool summedDepths = false;  // AD's values are summed
};

#endif // VARIANTSTATS_H
