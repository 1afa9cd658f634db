// The trimmer's work on each sample's field: GT renumbered, the values of
// the alleles kept, Number=G ones by the sample's ploidy.

#include "alttrim.h"
#include "tabscan.h"

#include <algorithm>
#include <charconv>

namespace {

using Per = AlleleNumbers::Per;
using Tag = AlleleNumbers::Tag;

} // namespace

// Whether each Number=G list of a sample of more than two alleles in GT
// holds a value per genotype of its ploidy, or is missing. bcftools knows
// haploid and diploid lists only and refuses the others.
bool AltTrimmer::polyploidValuesFit() const
{
    for (size_t key = 0; key < keys.size(); ++key) {
        if (keys[key].tag.per != Per::Genotype || actions[key] != Action::Subset)
            continue;
        for (const SampleField &sample : samples) {
            SampleField value{};
            const int ploidy = ploidyOf(sample);
            if (ploidy < 3 || !findSubfield(sample.begin, sample.end, int(key), value)
                || isMissing(keys[key].tag, value.begin, value.end))
                continue;
            const size_t count = size_t(valueCount(value.begin, value.end));
            if (genotypeCount(alleles, ploidy, count) != count)
                return false;
        }
    }
    return true;
}

// The alleles of a sample's GT, "." among them.
int AltTrimmer::ploidyOf(const SampleField &sample) const
{
    SampleField genotype{};
    if (!findSubfield(sample.begin, sample.end, genotypePlace, genotype) || genotype.begin == genotype.end)
        return 0;
    const auto separator = [](char c) { return c == '/' || c == '|'; };
    return 1 + int(std::count_if(genotype.begin, genotype.end, separator));
}

char *AltTrimmer::writeSample(const char *field, const char *end, int ploidy, char *out)
{
    char *const start = out;
    bool first = true;
    size_t key = 0;
    for (const char *subfield = field;; ++key) {
        const char *const subfieldEnd = findByte(subfield, end, ':');
        const Action action = key < actions.size() ? actions[key] : Action::Copy;
        if (action != Action::Drop) {
            if (!first)
                *out++ = ':';
            first = false;
            if (action == Action::Genotype)
                out = renumber(subfield, subfieldEnd, out);
            else if (action == Action::Subset)
                out = writeValues(key, subfield, subfieldEnd, ploidy, out);
            else
                out = copy(subfield, subfieldEnd, out);
        }
        if (subfieldEnd == end)
            break;
        subfield = subfieldEnd + 1;
    }
    if (out == start)
        *out++ = '.';
    return out;
}

// One subfield's values of the kept alleles. A number left with no value
// is ".", a text "".
char *AltTrimmer::writeValues(size_t key, const char *value, const char *end, int ploidy, char *out)
{
    const Tag &tag = keys[key].tag;
    if (tag.text && isMissing(tag, value, end))
        return copy(value, end, out);
    const AllelePlaces::Places at =
        tag.per == Per::Genotype ? genotypePlaces(key, valueCount(value, end), ploidy) : perAllele(tag.per);
    char *const start = out;
    out = keptValues(at, kept.data(), value, end, out);
    if (out == start && !tag.text)
        *out++ = '.';
    return out;
}

AllelePlaces::Places AltTrimmer::perAllele(Per per) const
{
    return per == Per::Alt ? places.byAlt() : places.byAllele();
}

// The places of a sample's Number=G list of count values: per genotype of
// its ploidy when it holds more than two alleles (polyploidValuesFit() has
// seen the count fit). Else as bcftools: per allele (haploid) when it holds
// one value per allele, a number also when it holds fewer and so do all of
// the line's samples, a text when it does not hold one per diploid
// genotype; per diploid genotype otherwise.
AllelePlaces::Places AltTrimmer::genotypePlaces(size_t key, int count, int ploidy)
{
    if (ploidy > 2)
        return places.byGenotype(ploidy, size_t(count));
    const bool haploid = keys[key].tag.text
        ? count == alleles && count != alleles * (alleles + 1) / 2
        : count == alleles || (count >= 3 && count < alleles && lineWidth(key) == alleles);
    return haploid ? places.byAllele() : places.byGenotype(2, size_t(count));
}

// GT with each allele's new index ("." for one left out), separators and
// missing alleles as they are.
char *AltTrimmer::renumber(const char *begin, const char *end, char *out) const
{
    const char *copied = begin;
    forEachAllele(begin, end, [&](long allele, const char *alleleBegin, const char *alleleEnd) {
        if (allele < 0)
            return;
        out = copy(copied, alleleBegin, out);
        const int index = newIndex[size_t(allele)];
        out = index < 0 ? copy(".", "." + 1, out) : std::to_chars(out, out + 16, index).ptr;
        copied = alleleEnd;
    });
    return copy(copied, end, out);
}
