#include "alttrim.h"

#include "allelevalues.h"

#include "keeptags.h"
#include "tabscan.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

using Per = AlleleNumbers::Per;
using Tag = AlleleNumbers::Tag;

int valueCount(const char *begin, const char *end)
{
    return 1 + int(std::count(begin, end, ','));
}

// A number's "." or a text's single value that starts with '.': what
// bcftools leaves alone.
bool isMissing(const Tag &tag, const char *begin, const char *end)
{
    if (tag.text)
        return begin != end && *begin == '.' && findByte(begin, end, ',') == end;
    return end - begin == 1 && *begin == '.';
}

char *copy(const char *begin, const char *end, char *out)
{
    std::memcpy(out, begin, size_t(end - begin));
    return out + (end - begin);
}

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

void AltTrimmer::writeLine()
{
    chooseActions();
    const Prefix prefix = made[cachedPrefix()];
    size_t most = prefix.size;
    for (const SampleField &sample : samples)
        most += 2 * size_t(sample.end - sample.begin) + 3;
    if (line.size() < most)
        line.resize(most);
    char *out = copy(prefixes.data() + prefix.begin, prefixes.data() + prefix.begin + prefix.size, line.data());
    for (const SampleField &sample : samples) {
        *out++ = '\t';
        out = writeSample(sample.begin, sample.end, out);
    }
    lineSize = size_t(out - line.data());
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

// The alleles the samples' GT holds; false when every ALT is among them, or
// when GT names an allele the line lacks (then bcftools fails: the line
// stays whole).
bool AltTrimmer::markCarried()
{
    kept.assign(size_t(alleles), 0);
    kept[0] = 1;
    genotypesInRange = true;
    for (const SampleField &sample : samples) {
        SampleField genotype{};
        if (!findSubfield(sample.begin, sample.end, genotypePlace, genotype))
            continue;
        forEachAllele(genotype.begin, genotype.end, [&](long allele, const char *, const char *) {
            if (allele >= alleles)
                genotypesInRange = false;
            else if (allele >= 0)
                kept[size_t(allele)] = 1;
        });
    }
    keptAlleles = int(std::count(kept.begin(), kept.end(), 1));
    return genotypesInRange && keptAlleles < alleles;
}

void AltTrimmer::numberKept()
{
    newIndex.resize(size_t(alleles));
    for (int allele = 0, next = 0; allele < alleles; ++allele)
        newIndex[size_t(allele)] = kept[size_t(allele)] ? next++ : -1;
}

// What becomes of each FORMAT key: a Number=A number goes with the last ALT
// allele, unless bcftools reads it as missing in every sample (each of the
// line's samples holds one value, those of the file "."); a text with
// values per allele goes when the file's samples all miss it.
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
            action = allMissing(key) ? Action::Drop : Action::Subset;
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
char *AltTrimmer::writeInfo(char *out) const
{
    char *const start = out;
    for (const char *entry = info;; ++entry) {
        const char *const entryEnd = findByte(entry, infoEnd, ';');
        const char *const keyEnd = findByte(entry, entryEnd, '=');
        const Tag tag = numbers.info(entry, size_t(keyEnd - entry));
        char *const entryStart = out;
        if (out != start)
            *out++ = ';';
        if (tag.per == Per::Nothing || keyEnd == entryEnd || isMissing(tag, keyEnd + 1, entryEnd)) {
            out = copy(entry, entryEnd, out);
        } else {
            out = copy(entry, keyEnd + 1, out);
            char *const values = out;
            out = keptValues(placesOf(tag.per), keyEnd + 1, entryEnd, kept.data(), alleles, out);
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

char *AltTrimmer::writeSample(const char *field, const char *end, char *out)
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
                out = writeValues(key, subfield, subfieldEnd, out);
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

// One subfield's values of the kept alleles. A Number=G number is haploid
// when it holds one value per allele, also when it holds fewer and so do
// all of the line's samples; a Number=G text, when it does not hold one
// per diploid genotype. A number left with no value is ".", a text "".
char *AltTrimmer::writeValues(size_t key, const char *value, const char *end, char *out)
{
    const Tag &tag = keys[key].tag;
    if (tag.text && isMissing(tag, value, end))
        return copy(value, end, out);
    Places places = placesOf(tag.per);
    if (tag.per == Per::Genotype) {
        const int count = valueCount(value, end);
        const bool haploid = tag.text
            ? count == alleles && count != alleles * (alleles + 1) / 2
            : count == alleles || (count >= 3 && count < alleles && lineWidth(key) == alleles);
        if (haploid)
            places = Places::ByAllele;
    }
    char *const start = out;
    out = keptValues(places, value, end, kept.data(), alleles, out);
    if (out == start && !tag.text)
        *out++ = '.';
    return out;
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
