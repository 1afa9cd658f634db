#include "infoupdate.h"

#include "vcfline.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

const char *const tagNames[] = {"AC", "AN", "NS", "AF"};

// Written as bcftools prints an int, and a float with %g.
constexpr size_t numberRoom = 16;

bool definesInfo(const QByteArray &block, const char *tag)
{
    const QByteArray line = QByteArray("##INFO=<ID=") + tag;
    for (qsizetype at = block.indexOf(line); at >= 0; at = block.indexOf(line, at + 1)) {
        const char after = at + line.size() < block.size() ? block.at(at + line.size()) : '\0';
        if ((at == 0 || block.at(at - 1) == '\n') && (after == ',' || after == '>'))
            return true;
    }
    return false;
}

int tagNamed(const char *key, const char *keyEnd)
{
    if (keyEnd - key != 2)
        return -1;
    for (int tag = 0; tag < int(std::size(tagNames)); ++tag) {
        if (key[0] == tagNames[tag][0] && key[1] == tagNames[tag][1])
            return tag;
    }
    return -1;
}

char *writeInt(char *out, int value)
{
    return std::to_chars(out, out + numberRoom, value).ptr;
}

char *writeFrequency(char *out, int count, int total)
{
    if (total == 0) {
        *out = '.';
        return out + 1;
    }
    return out + std::snprintf(out, numberRoom, "%g", double(float(count) / float(total)));
}

} // namespace

InfoUpdate infoUpdateFor(const QByteArray &headerBlock)
{
    InfoUpdate update;
    update.frequency = definesInfo(headerBlock, "AF");
    update.sampleCount = definesInfo(headerBlock, "NS");
    return update;
}

QByteArray headerWithAlleleCounts(const QByteArray &headerBlock)
{
    QByteArray block = headerBlock == "\n" ? QByteArray() : headerBlock;
    if (!definesInfo(block, "AC"))
        block += "##INFO=<ID=AC,Number=A,Type=Integer,Description=\"Allele count in genotypes\">\n";
    if (!definesInfo(block, "AN"))
        block += "##INFO=<ID=AN,Number=1,Type=Integer,Description=\"Total number of alleles in called genotypes\">\n";
    return block;
}

void InfoRewriter::rewrite(const char *columns, size_t size, const GenotypeTally &tally)
{
    const char *const end = columns + size;
    const char *const info = tally.lineHasGenotypes() ? skipTabs(columns, end, 7) : nullptr;
    const size_t room = size + 1 + TagCount * 4 + size_t(2 * tally.altAlleles() + 2) * (numberRoom + 1);
    if (buffer.size() < room)
        buffer.resize(room);
    char *out = buffer.data();
    if (!info) {
        std::memcpy(out, columns, size);
        used = size;
        return;
    }
    const char *const infoEnd = findTab(info, end);
    std::memcpy(out, columns, size_t(info - columns));
    out += info - columns;
    char *const infoStart = out;
    bool written[TagCount] = {};
    const bool noInfo = infoEnd - info == 1 && *info == '.';
    for (const char *entry = info; !noInfo && entry < infoEnd;) {
        const char *const entryEnd = findByte(entry, infoEnd, ';');
        const int tag = tagNamed(entry, findByte(entry, entryEnd, '='));
        if (tag >= 0 && updates(Tag(tag))) {
            if (!written[tag])
                out = writeTag(Tag(tag), tally, out, out != infoStart);
            written[tag] = true;
        } else {
            if (out != infoStart)
                *out++ = ';';
            std::memcpy(out, entry, size_t(entryEnd - entry));
            out += entryEnd - entry;
        }
        entry = entryEnd + 1;
    }
    for (int tag = 0; tag < TagCount; ++tag) {
        if (!written[tag] && updates(Tag(tag)))
            out = writeTag(Tag(tag), tally, out, out != infoStart);
    }
    if (out == infoStart)
        *out++ = '.';
    std::memcpy(out, infoEnd, size_t(end - infoEnd));
    used = size_t(out + (end - infoEnd) - buffer.data());
}

bool InfoRewriter::updates(Tag tag) const
{
    return (tag != SampleCount || update.sampleCount) && (tag != Frequency || update.frequency);
}

// Writes TAG=values, after a ';' when separated; nothing, as bcftools drops
// the tag, for a per-ALT tag of a line without ALT alleles.
char *InfoRewriter::writeTag(Tag tag, const GenotypeTally &tally, char *out, bool separated)
{
    const int alts = tally.altAlleles();
    if ((tag == AlleleCount || tag == Frequency) && alts == 0)
        return out;
    if (separated)
        *out++ = ';';
    *out++ = tagNames[tag][0];
    *out++ = tagNames[tag][1];
    *out++ = '=';
    switch (tag) {
    case AlleleCount:
    case Frequency:
        for (int allele = 1; allele <= alts; ++allele) {
            if (allele > 1)
                *out++ = ',';
            out = tag == AlleleCount ? writeInt(out, tally.alleleCount(allele))
                                     : writeFrequency(out, tally.alleleCount(allele), tally.calledAlleles());
        }
        break;
    case AlleleNumber:
        out = writeInt(out, tally.calledAlleles());
        break;
    case SampleCount:
    default:
        out = writeInt(out, tally.calledSamples());
        break;
    }
    return out;
}
