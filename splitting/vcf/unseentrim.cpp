// Which ALT alleles a file's line leaves out: those its samples do not carry
// (bcftools view -a), and the allele that stands for any allele unseen
// (bcftools view -A, -AA), after them.

#include "alttrim.h"

#include "tabscan.h"

#include <algorithm>
#include <cstring>

namespace {

// The symbolic alleles bcftools takes for "any other allele".
bool standsForUnseen(const char *begin, const char *end)
{
    const auto is = [&](const char *symbol) {
        return size_t(end - begin) == std::strlen(symbol) && std::memcmp(begin, symbol, size_t(end - begin)) == 0;
    };
    return is("<*>") || is("<NON_REF>") || is("<X>");
}

} // namespace

bool AltTrimmer::trimsFile(const SampleField *fields, const int *columns, const int *columnsEnd,
                           const TagRewriter *rewriter, const AlleleTrim &trim)
{
    const bool byGenotype = trim.uncarried && genotypePlace >= 0;
    if (alleles < 2 || (!byGenotype && !trim.unseen))
        return false;
    takeSamples(fields, columns, columnsEnd, rewriter);
    genotypesInRange = true;
    bool trims = genotypePlace >= 0 && markCarried() && byGenotype;
    // A GT of an allele the line lacks fails bcftools: the line stays whole.
    if (!genotypesInRange)
        return false;
    if (!trims) {
        kept.assign(size_t(alleles), 1);
        keptAlleles = alleles;
    }
    trims = dropUnseen(trim) || trims;
    if (!trims)
        return false;
    numberKept();
    return writeLine();
}

// The first ALT kept that stands for the alleles not seen, from 1; 0 when
// none does.
int AltTrimmer::unseenAllele() const
{
    int allele = 1;
    for (const char *value = alt;; ++allele) {
        const char *const valueEnd = findByte(value, altEnd, ',');
        if (kept[size_t(allele)] && standsForUnseen(value, valueEnd))
            return allele;
        if (valueEnd == altEnd)
            return 0;
        value = valueEnd + 1;
    }
}

// bcftools looks for it among the ALTs the line still has, and leaves it out
// where another stays, or at every line.
bool AltTrimmer::dropUnseen(const AlleleTrim &trim)
{
    if (!trim.unseen || (keptAlleles <= 2 && !trim.unseenAtEveryLine))
        return false;
    const int unseen = unseenAllele();
    if (unseen == 0)
        return false;
    kept[size_t(unseen)] = 0;
    --keptAlleles;
    return true;
}
