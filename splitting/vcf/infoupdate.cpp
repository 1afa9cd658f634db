/*
 * Rewrites a line's INFO column with values counted from one file's genotypes, and readies the
 * header block for them. The InfoRewriter constructor lists the wanted tags in the order in which
 * lacking ones are added. For each data line startLine() comes first, then rewrite() once per
 * file: one pass over the old entries replaces, drops or copies them, and a second adds what is
 * lacking. fillOf() decides for both passes. The writers take the output position and return the
 * next one, relying on the room rewrite() has set aside; the result holds until the next
 * rewrite().
 */
#include "infoupdate.h"

#include "vcfline.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Written as bcftools prints an int, and a float with %g.
constexpr size_t numberRoom = 24;

char *writeInt(char *out, long long value)
{
    return std::to_chars(out, out + numberRoom, value).ptr;
}

char *writeMissing(char *out)
{
    *out = '.';
    return out + 1;
}

char *writeFloat(char *out, float value)
{
    // snprintf also writes a NUL, which needs its place in the room; the returned pointer stands
    // on it, so the next byte written replaces it.
    return out + std::snprintf(out, numberRoom, "%g", double(value));
}

char *writeFrequency(char *out, int count, int total)
{
    return total == 0 ? writeMissing(out) : writeFloat(out, float(count) / float(total));
}

// The frequency of the second most common allele, as bcftools takes it
// from the frequencies sorted.
float secondFrequency(const GenotypeTally &tally, int total)
{
    // Below any frequency, so that an allele with count 0 still takes a place. Counts 5, 3 and 2
    // of 10 give 0.3, and two alleles at 0.5 each give 0.5. REF takes part as allele 0, so the
    // result can be its frequency. total must not be 0, and without an ALT the result would be -1;
    // the callers keep both away.
    float first = -1;
    float second = -1;
    for (int allele = 0; allele <= tally.altAlleles(); ++allele) {
        const float frequency = float(tally.filledCount(allele)) / float(total);
        if (frequency > first) {
            second = first;
            first = frequency;
        } else if (frequency > second) {
            second = frequency;
        }
    }
    return second;
}

} // namespace

InfoUpdate infoUpdateFor(const QByteArray &headerBlock)
{
    InfoUpdate update;
    update.tags.filled[int(FilledTag::AF)] = definesInfo(headerBlock, "AF");
    update.tags.filled[int(FilledTag::NS)] = definesInfo(headerBlock, "NS");
    return update;
}

QByteArray headerWithAlleleCounts(const QByteArray &headerBlock)
{
    // A single LF stands for a block without lines; kept, it would put an empty line before the
    // added ones.
    QByteArray block = headerBlock == "\n" ? QByteArray() : headerBlock;
    if (!definesInfo(block, "AC"))
        block += "##INFO=<ID=AC,Number=A,Type=Integer,Description=\"Allele count in genotypes\">\n";
    if (!definesInfo(block, "AN"))
        block += "##INFO=<ID=AN,Number=1,Type=Integer,Description=\"Total number of alleles in called genotypes\">\n";
    return block;
}

InfoRewriter::InfoRewriter(const InfoUpdate &update) : update(update), values(update.tags.expressions)
{
    places.push_back({Kind::AC, "AC"});
    places.push_back({Kind::AN, "AN"});
    for (int i = 0; i < update.tags.expressions.size(); ++i) {
        const SampleExpression &expression = update.tags.expressions.at(i);
        places.push_back({Kind::Expression, expression.tag, i});
        // The number of an expression's values does not depend on the line's alleles, so their
        // room is settled here, each with a separator; a number below 1 counts as 1.
        fixedRoom += (numberRoom + 1) * size_t(std::max(expression.number, 1)) * 2;
    }
    const std::pair<FilledTag, Kind> filled[] = {
        {FilledTag::NS, Kind::NS},         {FilledTag::AF, Kind::AF},         {FilledTag::MAF, Kind::MAF},
        {FilledTag::AC_Het, Kind::AC_Het}, {FilledTag::AC_Hom, Kind::AC_Hom}, {FilledTag::AC_Hemi, Kind::AC_Hemi},
        {FilledTag::HWE, Kind::HWE},       {FilledTag::ExcHet, Kind::ExcHet}};
    for (const auto &[tag, kind] : filled) {
        if (update.tags.fills(tag))
            places.push_back({kind, filledTagName(tag)});
    }
    for (const Slot &slot : places) {
        // The 2 is for the '=' and the ';' before the tag; then comes one value with its
        // separator.
        fixedRoom += size_t(slot.name.size()) + 2 + numberRoom + 1;
        // AN, NS and the expressions do not grow with the ALT alleles. MAF is counted among those
        // that do although it writes one value, which only makes the room larger.
        perAltSlots += slot.kind != Kind::AN && slot.kind != Kind::NS && slot.kind != Kind::Expression;
    }
    written.resize(places.size());
}

void InfoRewriter::rewrite(const char *prefix, size_t size, const GenotypeTally &tally, const SampleField *fields,
                           const int *columns, const int *columnsEnd, bool altsKept)
{
    // fillOf() reads the member, so it must be set before the first slot is looked at.
    this->altsKept = altsKept;
    const char *const end = prefix + size;
    const bool rewritten = tally.lineHasGenotypes() || !update.tags.expressions.isEmpty();
    const char *const info = rewritten ? skipTabs(prefix, end, 7) : nullptr;
    // Room for the worst case, where the whole prefix stays and each slot is added too. With two
    // ALT alleles and three per-ALT slots, the last term is 3 * 3 * 25 = 225 bytes. The writers do
    // not check the limit, so whatever a slot can write must be counted here or in fixedRoom.
    const size_t room = size + 1 + fixedRoom + size_t(perAltSlots) * size_t(tally.altAlleles() + 1) * (numberRoom + 1);
    if (buffer.size() < room)
        buffer.resize(room);
    char *out = buffer.data();
    if (!info) {
        std::memcpy(out, prefix, size);
        used = size;
        return;
    }
    // Must come before the slots are written, as writeValues() takes the expressions' results from
    // here.
    values.compute(fields, columns, columnsEnd);
    const char *const infoEnd = findTab(info, end);
    std::memcpy(out, prefix, size_t(info - prefix));
    out += info - prefix;
    char *const infoStart = out;
    std::fill(written.begin(), written.end(), 0);
    // A lone "." means no entries; copied as one, it would give ".;AC=1".
    const bool noInfo = infoEnd - info == 1 && *info == '.';
    for (const char *entry = info; !noInfo && entry < infoEnd;) {
        const char *const entryEnd = findByte(entry, infoEnd, ';');
        const int slot = slotNamed(entry, findByte(entry, entryEnd, '='));
        if (slot >= 0 && fillOf(places[size_t(slot)], tally) != Fill::Keep) {
            // A tag that stands twice in INFO is written at its first place, and its later entries
            // are left out.
            if (!written[size_t(slot)])
                out = writeSlot(places[size_t(slot)], tally, out, out != infoStart);
            written[size_t(slot)] = 1;
        } else {
            // Tests for output rather than for the first entry, as that one may have been dropped:
            // "AC=3;DP=20" on a line without ALT begins with "DP=20", not ";DP=20".
            if (out != infoStart)
                *out++ = ';';
            std::memcpy(out, entry, size_t(entryEnd - entry));
            out += entryEnd - entry;
        }
        entry = entryEnd + 1;
    }
    for (size_t slot = 0; slot < places.size(); ++slot) {
        if (!written[slot] && fillOf(places[slot], tally) == Fill::Write)
            out = writeSlot(places[slot], tally, out, out != infoStart);
    }
    // With every entry dropped and none added, the column still needs its ".".
    if (out == infoStart)
        *out++ = '.';
    // The rest starts with the tab after INFO, so FORMAT follows unchanged.
    std::memcpy(out, infoEnd, size_t(end - infoEnd));
    used = size_t(out + (end - infoEnd) - buffer.data());
}

int InfoRewriter::slotNamed(const char *key, const char *keyEnd) const
{
    const size_t size = size_t(keyEnd - key);
    for (size_t slot = 0; slot < places.size(); ++slot) {
        // The sizes are compared first, so "AC" does not match "AC_Het".
        if (size_t(places[slot].name.size()) == size && std::memcmp(places[slot].name.constData(), key, size) == 0)
            return int(slot);
    }
    return -1;
}

// As bcftools leaves a tag: a line without GT has only the expressions
// rewritten; one without ALT loses the per-ALT tags, but for MAF and
// AC_Hemi, which +fill-tags leaves as they are there.
InfoRewriter::Fill InfoRewriter::fillOf(const Slot &slot, const GenotypeTally &tally) const
{
    if (slot.kind == Kind::Expression)
        return update.tags.expressions.at(slot.expression).number == 0 ? Fill::Drop : Fill::Write;
    if (!tally.lineHasGenotypes())
        return Fill::Keep;
    const bool leftAlone = slot.kind == Kind::MAF || slot.kind == Kind::AC_Hemi;
    // AN and NS have a value without any ALT. When the line has an ALT that trimming will remove,
    // AC and the other per-ALT tags are still written, while MAF and AC_Hemi keep the text they
    // have.
    if (slot.kind == Kind::AN || slot.kind == Kind::NS || (tally.altAlleles() > 0 && (altsKept || !leftAlone)))
        return Fill::Write;
    return leftAlone ? Fill::Keep : Fill::Drop;
}

// TAG=values, after a ';' when separated; nothing for a tag dropped.
char *InfoRewriter::writeSlot(const Slot &slot, const GenotypeTally &tally, char *out, bool separated)
{
    // Comes up in the first pass alone, where the old entry vanishes without leaving a ';'; the
    // second calls this for Fill::Write only.
    if (fillOf(slot, tally) == Fill::Drop)
        return out;
    if (separated)
        *out++ = ';';
    std::memcpy(out, slot.name.constData(), size_t(slot.name.size()));
    out += slot.name.size();
    *out++ = '=';
    return writeValues(slot, tally, out);
}

char *InfoRewriter::writeValues(const Slot &slot, const GenotypeTally &tally, char *out)
{
    const FillTags &tags = update.tags;
    const bool frequencies = slot.kind == Kind::AF || slot.kind == Kind::MAF;
    const int total = frequencies ? tally.filledNumber() : 0;
    switch (slot.kind) {
    case Kind::AN:
        // AN, like AC below, has two sources: the sums of the het, hom and hemi counts when the
        // tag itself is asked for, else the plain count of called alleles.
        return writeInt(out, tags.fills(FilledTag::AN) ? tally.filledNumber() : tally.calledAlleles());
    case Kind::NS:
        return writeInt(out, tally.calledSamples());
    case Kind::Expression:
        return writeExpression(tags.expressions.at(slot.expression), values.value(slot.expression), tally, out);
    case Kind::MAF:
        return total == 0 ? writeMissing(out) : writeFloat(out, secondFrequency(tally, total));
    case Kind::HWE:
    case Kind::ExcHet:
        return writeHwe(slot.kind == Kind::ExcHet, tally, out);
    default:
        break;
    }
    // The kinds left here write one value per ALT, separated by commas; REF, allele 0, gets none.
    for (int allele = 1; allele <= tally.altAlleles(); ++allele) {
        if (allele > 1)
            *out++ = ',';
        switch (slot.kind) {
        case Kind::AC:
            out = writeInt(out, tags.fills(FilledTag::AC) ? tally.filledCount(allele) : tally.alleleCount(allele));
            break;
        case Kind::AF:
            out = writeFrequency(out, tally.filledCount(allele), total);
            break;
        case Kind::AC_Het:
            out = writeInt(out, tally.hetCount(allele));
            break;
        case Kind::AC_Hom:
            out = writeInt(out, tally.homCount(allele));
            break;
        default:
            out = writeInt(out, tally.hemiCount(allele));
            break;
        }
    }
    return out;
}

// F_MISSING from the genotypes; an Integer truncated; the values after
// the first missing.
char *InfoRewriter::writeExpression(const SampleExpression &expression, double value, const GenotypeTally &tally,
                                    char *out) const
{
    // The value passed in is not used for this function. One of 4 samples missing gives 0.25,
    // which an Integer tag shows as 0; no samples give 0 instead of a division by zero.
    if (expression.function == SampleExpression::Function::MissingFraction)
        value = tally.samples() > 0 ? double(tally.unphasedMissing()) / tally.samples() : 0;
    out = expression.integer ? writeInt(out, static_cast<long long>(std::trunc(value))) : writeFloat(out, float(value));
    for (int more = 1; more < expression.number; ++more) {
        *out++ = ',';
        out = writeMissing(out);
    }
    return out;
}

// Per ALT: its het and hom alleles against the rest, multi-allelic
// genotypes neglected as bcftools neglects them; "." where bcftools stops.
char *InfoRewriter::writeHwe(bool excessHet, const GenotypeTally &tally, char *out)
{
    // Sums the hom REF alleles and the het counts of all alleles, REF included; taking off one
    // ALT's het count below leaves that ALT's rest. Genotypes 0/0, 0/1 and 1/1 give 2 + 1 + 1 = 4,
    // so the test gets nref 4 - 1 = 3, nalt 1 + 2 = 3 and nhet 1.
    int refTotal = tally.homCount(0);
    for (int allele = 0; allele <= tally.altAlleles(); ++allele)
        refTotal += tally.hetCount(allele);
    for (int allele = 1; allele <= tally.altAlleles(); ++allele) {
        if (allele > 1)
            *out++ = ',';
        const int het = tally.hetCount(allele);
        HweTest test;
        if (!hardyWeinberg(refTotal - het, het + tally.homCount(allele), het, hweProbabilities, test))
            out = writeMissing(out);
        else
            out = writeFloat(out, excessHet ? test.excessHet : test.hwe);
    }
    return out;
}
