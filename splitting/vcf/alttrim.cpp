#include "alttrim.h"

#include "infoupdate.h"
#include "keeptags.h"
#include "tabscan.h"

#include <algorithm>
#include <cstring>

namespace {

using Per = AlleleNumbers::Per;
using Tag = AlleleNumbers::Tag;

} // namespace

void AltTrimmer::startLine(const char *record, size_t size, const char *inputFormatBegin,
                           const char *inputFormatEnd_, const char *end)
{
    recordBegin = record;
    recordEnd = record + size;
    inputFormat = inputFormatBegin;
    inputFormatEnd = inputFormatEnd_;
    lineEnd = end;
    const char *column[9];
    const char *p = record;
    for (int i = 0; i < 9; ++i) {
        column[i] = p;
        p = i < 8 ? findTab(p, recordEnd) + 1 : p;
    }
    alt = column[4];
    altEnd = column[5] - 1;
    info = column[7];
    infoEnd = column[8] - 1;
    format = column[8];
    alleles = (altEnd - alt == 1 && *alt == '.') ? 1 : 1 + valueCount(alt, altEnd);
    genotypePlace = -1;
    keys.clear();
    for (const char *key = format;; ++key) {
        const char *const keyEnd = findByte(key, recordEnd, ':');
        if (keyEnd - key == 2 && key[0] == 'G' && key[1] == 'T' && genotypePlace < 0)
            genotypePlace = int(keys.size());
        keys.push_back({key, keyEnd, numbers.format(key, size_t(keyEnd - key)), -1});
        key = keyEnd;
        if (key == recordEnd)
            break;
    }
    signatures.clear();
    prefixes.clear();
    made.clear();
}

// The file's line; false when a polyploid sample's Number=G values fit no
// ploidy, and the line stays as it is.
bool AltTrimmer::writeLine()
{
    chooseActions();
    const bool polyploid = genotypePlace >= 0 && mostPloidy > 2;
    if (polyploid && !polyploidValuesFit())
        return false;
    const Prefix prefix = made[cachedPrefix()];
    size_t most = prefix.size;
    for (const SampleField &sample : samples)
        most += 2 * size_t(sample.end - sample.begin) + 3;
    if (line.size() < most)
        line.resize(most);
    char *out = copy(prefixes.data() + prefix.begin, prefixes.data() + prefix.begin + prefix.size, line.data());
    for (const SampleField &sample : samples) {
        *out++ = '\t';
        out = writeSample(sample.begin, sample.end, polyploid ? ploidyOf(sample) : 2, out);
    }
    lineSize = size_t(out - line.data());
    return true;
}

void AltTrimmer::takeSamples(const SampleField *fields, const int *columns, const int *columnsEnd,
                             const TagRewriter *rewriter)
{
    samples.clear();
    if (!rewriter) {
        for (const int *column = columns; column != columnsEnd; ++column)
            samples.push_back(fields[*column]);
        return;
    }
    size_t most = 0;
    for (const int *column = columns; column != columnsEnd; ++column)
        most += TagRewriter::maxSampleSize(size_t(fields[*column].end - fields[*column].begin));
    if (keptSamples.size() < most)
        keptSamples.resize(most);
    char *out = keptSamples.data();
    for (const int *column = columns; column != columnsEnd; ++column) {
        char *const end = rewriter->writeSample(fields[*column].begin, fields[*column].end, out);
        samples.push_back({out, end});
        out = end;
    }
}

// The alleles the samples' GT holds, and the most a GT holds; false when
// every ALT is among them, or when GT names an allele the line lacks (then
// bcftools fails: the line stays whole).
bool AltTrimmer::markCarried()
{
    kept.assign(size_t(alleles), 0);
    kept[0] = 1;
    genotypesInRange = true;
    mostPloidy = 0;
    for (const SampleField &sample : samples) {
        SampleField genotype{};
        if (!findSubfield(sample.begin, sample.end, genotypePlace, genotype))
            continue;
        int ploidy = 0;
        forEachAllele(genotype.begin, genotype.end, [&](long allele, const char *, const char *) {
            ++ploidy;
            if (allele >= alleles)
                genotypesInRange = false;
            else if (allele >= 0)
                kept[size_t(allele)] = 1;
        });
        mostPloidy = std::max(mostPloidy, ploidy);
    }
    keptAlleles = int(std::count(kept.begin(), kept.end(), 1));
    return genotypesInRange && keptAlleles < alleles;
}

void AltTrimmer::numberKept()
{
    newIndex.resize(size_t(alleles));
    for (int allele = 0, next = 0; allele < alleles; ++allele)
        newIndex[size_t(allele)] = kept[size_t(allele)] ? next++ : -1;
    places.setAlleles(alleles);
}

// What becomes of each FORMAT key: a Number=A number goes with the last ALT
// allele, unless bcftools reads it as missing in every sample (each of the
// line's samples holds one value, those of the file "."); a text with
// values per allele goes when the file's samples all miss it, unless its
// "." stands in the place of an allele that stays.
void AltTrimmer::chooseActions()
{
    actions.resize(keys.size());
    for (size_t key = 0; key < keys.size(); ++key) {
        const AlleleNumbers::Tag &tag = keys[key].tag;
        Action action = Action::Subset;
        if (int(key) == genotypePlace)
            action = Action::Genotype;
        else if (tag.per == Per::Nothing)
            action = Action::Copy;
        else if (tag.text)
            action = allMissing(key) && !keepsMissingText(tag) ? Action::Drop : Action::Subset;
        else if (tag.per == Per::Alt && keptAlleles == 1)
            action = alleles > 2 && allMissing(key) && lineWidth(key) == 1 ? Action::Copy : Action::Drop;
        actions[key] = action;
    }
}

bool AltTrimmer::allMissing(size_t key) const
{
    for (const SampleField &sample : samples) {
        SampleField value{};
        if (findSubfield(sample.begin, sample.end, int(key), value) && !isMissing(keys[key].tag, value.begin, value.end))
            return false;
    }
    return true;
}

// bcftools reads a text's lone "." as the value of the list's first place
// (REF for R, the first ALT for A), one of G as no value.
bool AltTrimmer::keepsMissingText(const Tag &tag) const
{
    return tag.per == Per::Allele || (tag.per == Per::Alt && kept[1]);
}

// How many values bcftools makes room for in each sample: the most any
// sample of the input line holds (a sample without the key holds one).
int AltTrimmer::lineWidth(size_t key)
{
    if (keys[key].width >= 0)
        return keys[key].width;
    const int place = formatKeyPlace(inputFormat, inputFormatEnd, keys[key].begin, size_t(keys[key].end - keys[key].begin));
    int width = 1;
    for (const char *column = inputFormatEnd; column != lineEnd;) {
        ++column;
        const char *const columnEnd = findTab(column, lineEnd);
        SampleField value{};
        if (findSubfield(column, columnEnd, place, value))
            width = std::max(width, valueCount(value.begin, value.end));
        column = columnEnd;
    }
    keys[key].width = width;
    return width;
}

// The prefix of the file's alleles and FORMAT keys, made once per line.
size_t AltTrimmer::cachedPrefix()
{
    const size_t signatureSize = kept.size() + actions.size();
    for (size_t i = 0; i < made.size(); ++i) {
        const unsigned char *const signature = signatures.data() + made[i].signature;
        if (std::equal(kept.begin(), kept.end(), signature)
            && std::memcmp(actions.data(), signature + kept.size(), actions.size()) == 0)
            return i;
    }
    // Many different prefixes on one line: start over rather than grow.
    if (made.size() == 16) {
        signatures.clear();
        prefixes.clear();
        made.clear();
    }
    const size_t at = signatures.size();
    signatures.resize(at + signatureSize);
    std::copy(kept.begin(), kept.end(), signatures.begin() + ptrdiff_t(at));
    std::memcpy(signatures.data() + at + kept.size(), actions.data(), actions.size());
    writePrefix();
    made.back().signature = at;
    return made.size() - 1;
}

void AltTrimmer::writePrefix()
{
    const size_t begin = prefixes.size();
    prefixes.resize(begin + size_t(recordEnd - recordBegin) + 1);
    char *out = copy(recordBegin, alt, prefixes.data() + begin);
    char *const altStart = out;
    int allele = 1;
    for (const char *value = alt;; ++allele) {
        const char *const valueEnd = findByte(value, altEnd, ',');
        if (kept[size_t(allele)]) {
            if (out != altStart)
                *out++ = ',';
            out = copy(value, valueEnd, out);
        }
        if (valueEnd == altEnd)
            break;
        value = valueEnd + 1;
    }
    if (out == altStart)
        *out++ = '.';
    out = copy(altEnd, info, out);
    out = writeInfo(out);
    out = copy(infoEnd, format, out);
    char *const formatStart = out;
    for (size_t key = 0; key < keys.size(); ++key) {
        if (actions[key] == Action::Drop)
            continue;
        if (out != formatStart)
            *out++ = ':';
        out = copy(keys[key].begin, keys[key].end, out);
    }
    const size_t size = size_t(out - (prefixes.data() + begin));
    prefixes.resize(begin + size);
    made.push_back({0, begin, size});
}

// INFO with each Number=A, R and G value of a dropped allele left out, and
// an entry left with no value dropped; "." when none is left.
char *AltTrimmer::writeInfo(char *out)
{
    char *const start = out;
    for (const char *entry = info;; ++entry) {
        const char *const entryEnd = findByte(entry, infoEnd, ';');
        const char *const keyEnd = findByte(entry, entryEnd, '=');
        bool counted = false;
        const Tag tag = infoTag(entry, keyEnd, counted);
        char *const entryStart = out;
        if (out != start)
            *out++ = ';';
        if (tag.per == Per::Nothing || keyEnd == entryEnd || (!counted && isMissing(tag, keyEnd + 1, entryEnd))) {
            out = copy(entry, entryEnd, out);
        } else {
            out = copy(entry, keyEnd + 1, out);
            char *const values = out;
            const AllelePlaces::Places at = tag.per == Per::Genotype
                ? places.byGenotype(2, size_t(valueCount(keyEnd + 1, entryEnd)))
                : perAllele(tag.per);
            out = keptValues(at, kept.data(), keyEnd + 1, entryEnd, out);
            if (out == values)
                out = entryStart;
        }
        entry = entryEnd;
        if (entry == infoEnd)
            break;
    }
    if (out == start)
        *out++ = '.';
    return out;
}

// What the header says of an INFO key; an AF that --update-info wrote
// holds one frequency per ALT allele (counted), none missing but for want
// of called alleles, and goes with its ALT alleles as +fill-tags, run on
// the trimmed record, writes it. (bcftools counts AC before it trims.)
Tag AltTrimmer::infoTag(const char *key, const char *keyEnd, bool &counted) const
{
    const size_t size = size_t(keyEnd - key);
    counted = recounted && recounted->tags.fills(FilledTag::AF) && size == 2 && key[0] == 'A' && key[1] == 'F';
    return counted ? Tag{Per::Alt, false} : numbers.info(key, size);
}
