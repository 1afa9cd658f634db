/*
 * Works out, with plain strings and containers, the files and messages that a split by sample must
 * give. The input is decoded to UTF-8 by its byte-order mark, freed of carriage returns and cut
 * into lines; the first line starting with "#C" sets the number of columns and the sample names.
 * Each data line is then cut into fields and added to the text of every sample it has a field for.
 * Messages are pushed in the order they are to be compared, so the order of the steps is part of
 * the result. Files are filled in last, so a run that ends early has messages but no files.
 */
#include "referencesplitter.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace {

const std::string replacementCharacter = "\xEF\xBF\xBD"; // U+FFFD in UTF-8
const std::string fixedColumnNames = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
constexpr size_t fixedColumnCount = 9;
constexpr size_t progressInterval = 5000;
// With ".vcf" and a number added, the name still fits the 255 bytes that common file systems
// allow.
constexpr size_t maxStemBytes = 240;
constexpr size_t longestUtf8Tail = 3; // continuation bytes after a lead byte

// Encodes one code point in one to four bytes: 0x20AC becomes E2 82 AC. It checks nothing, so
// callers must keep out surrogates and values above 0x10FFFF.
std::string utf8(uint32_t codePoint)
{
    std::string out;
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
    return out;
}

bool isHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The whole code units of `bytes`, `width` bytes each; a shorter rest is left out.
std::vector<uint32_t> codeUnits(const std::string &bytes, size_t width, bool bigEndian)
{
    std::vector<uint32_t> units;
    for (size_t at = 0; at + width <= bytes.size(); at += width) {
        uint32_t unit = 0;
        for (size_t i = 0; i < width; ++i) {
            // Takes the most significant byte first in either order: the little-endian pair 41 00
            // is read as 00, then 41, giving 0x0041.
            const size_t byte = bigEndian ? at + i : at + width - 1 - i;
            // Without the cast a byte of 0x80 or more could be sign-extended and set all the
            // higher bits of the unit.
            unit = unit << 8 | uint8_t(bytes[byte]);
        }
        units.push_back(unit);
    }
    return units;
}

std::string fromUtf16(const std::string &bytes, bool bigEndian)
{
    const std::vector<uint32_t> units = codeUnits(bytes, 2, bigEndian);
    std::string text;
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t unit = units[i];
        const bool pairFollows = i + 1 < units.size() && isLowSurrogate(units[i + 1]);
        if (isHighSurrogate(unit) && pairFollows) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low unit is used up
            // here, hence the extra step of i.
            text += utf8(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // A surrogate without its partner costs one replacement character, and the unit after
            // it is read on its own.
            text += replacementCharacter;
        } else {
            text += utf8(unit);
        }
    }
    if (bytes.size() % 2 != 0)
        text += replacementCharacter;
    return text;
}

std::string fromUtf32(const std::string &bytes, bool bigEndian)
{
    std::string text;
    for (const uint32_t unit : codeUnits(bytes, 4, bigEndian)) {
        const bool isCharacter = unit <= 0x10FFFF && !isHighSurrogate(unit) && !isLowSurrogate(unit);
        text += isCharacter ? utf8(unit) : replacementCharacter;
    }
    // One to three bytes left over give a single replacement character, not one for each byte.
    if (bytes.size() % 4 != 0)
        text += replacementCharacter;
    return text;
}

bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The input as UTF-8 (or as the bytes it holds when it has no byte-order mark).
std::string decoded(const std::string &input)
{
    using namespace std::string_literals;
    // FF FE 00 00 is read as UTF-32, so the four-byte marks come first.
    const std::string utf32LE = "\xFF\xFE\0\0"s, utf32BE = "\0\0\xFE\xFF"s;
    // These marks hold no NUL, so plain literals carry them whole; the four-byte ones above need
    // the s suffix to keep theirs.
    const std::string utf8Mark = "\xEF\xBB\xBF", utf16LE = "\xFF\xFE", utf16BE = "\xFE\xFF";
    if (startsWith(input, utf32LE))
        return fromUtf32(input.substr(4), false);
    if (startsWith(input, utf32BE))
        return fromUtf32(input.substr(4), true);
    if (startsWith(input, utf8Mark))
        return input.substr(3);
    if (startsWith(input, utf16LE))
        return fromUtf16(input.substr(2), false);
    if (startsWith(input, utf16BE))
        return fromUtf16(input.substr(2), true);
    return input;
}

std::string withoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Every piece between separators, empty ones included.
std::vector<std::string> splitAt(const std::string &text, char separator)
{
    // Starting with one piece means that n separators give n + 1 pieces and an empty text gives
    // one empty field.
    std::vector<std::string> pieces(1);
    for (const char c : text) {
        if (c == separator)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

std::vector<std::string> linesOf(const std::string &text)
{
    // Without this test an empty input would count as one empty line.
    if (text.empty())
        return {};
    std::vector<std::string> lines = splitAt(text, '\n');
    if (text.back() == '\n')
        lines.pop_back(); // a final LF ends the last line; it starts none
    return lines;
}

bool isColumnHeaderLine(const std::string &line)
{
    return startsWith(line, "#C");
}

bool isUnsafeInFileName(char c)
{
    // The casts keep bytes from 0x80 up, as in UTF-8 names, from being negative and so taken for
    // control characters.
    return c == '/' || c == '\\' || uint8_t(c) < 0x20 || uint8_t(c) == 0x7F;
}

bool isUtf8Continuation(char c)
{
    return (uint8_t(c) & 0xC0) == 0x80;
}

// The sample name made safe as a file name, never hidden, and cut to 240 bytes. A cut inside
// a UTF-8 character drops that character's first bytes too, but never more
// than a character can have (names need not be UTF-8).
std::string fileStem(const std::string &sampleName)
{
    std::string stem = sampleName.empty() || sampleName[0] == '.' ? "_" : "";
    for (const char c : sampleName)
        stem += isUnsafeInFileName(c) ? '_' : c;
    if (stem.size() <= maxStemBytes)
        return stem;
    size_t cut = maxStemBytes;
    // stem[cut] is the first byte to be dropped; if it continues a character, the cut moves back
    // to that character's start. A three-byte character at 239 to 241 moves the cut from 240 to
    // 239; it never goes below 237.
    while (cut > maxStemBytes - longestUtf8Tail && isUtf8Continuation(stem[cut]))
        --cut;
    return stem.substr(0, cut);
}

// One file name per sample, in sample order; a name already taken gets the
// first free "_2", "_3", ... before ".vcf".
std::vector<std::string> sampleFileNames(const std::vector<std::string> &samples)
{
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const std::string &sample : samples) {
        const std::string stem = fileStem(sample);
        std::string name = stem + ".vcf";
        // The samples "a", "a" and "a_2" become a.vcf, a_2.vcf and a_2_2.vcf, since a numbered
        // name is taken like any other.
        for (int number = 2; taken.count(name) != 0; ++number)
            name = stem + "_" + std::to_string(number) + ".vcf";
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}

std::string joined(const std::vector<std::string> &fields, size_t count)
{
    std::string line;
    for (size_t i = 0; i < count; ++i)
        line += (i == 0 ? "" : "\t") + fields[i];
    return line;
}

} // namespace

ReferenceSplit referenceSplit(const std::string &input, size_t samplesPerPass)
{
    ReferenceSplit split;
    // Decoding comes first: in UTF-16 or UTF-32 a 0D byte can be part of another character.
    const std::string text = withoutCarriageReturns(decoded(input));
    const std::vector<std::string> lines = linesOf(text);
    const auto columnLine = std::find_if(lines.begin(), lines.end(), isColumnHeaderLine);
    const std::vector<std::string> columns =
        columnLine == lines.end() ? std::vector<std::string>() : splitAt(*columnLine, '\t');
    // At least two samples are needed. A missing column line leaves columns empty and ends here
    // too, so columnLine can be dereferenced below.
    if (columns.size() < fixedColumnCount + 2) {
        split.messages.push_back("Multi-sample VCF not found");
        return split;
    }
    const std::vector<std::string> samples(columns.begin() + fixedColumnCount, columns.end());
    const std::string sampleCount = std::to_string(samples.size());
    split.messages.push_back("Processing " + sampleCount + " samples");

    std::string headerBlock;
    for (auto line = lines.begin(); line != columnLine; ++line)
        headerBlock += *line + "\n";
    if (headerBlock.empty())
        headerBlock = "\n";
    std::vector<std::string> contents;
    // The column line is written with the standard names, whatever the input called its first nine
    // columns; the sample keeps its own name, not the one made safe for files.
    for (const std::string &sample : samples)
        contents.push_back(headerBlock + fixedColumnNames + "\t" + sample + "\n");

    const std::vector<std::string> dataLines(columnLine + 1, lines.end());
    // A last data line without its LF and short of fields was cut: the run fails.
    if (!dataLines.empty() && text.back() != '\n' && splitAt(dataLines.back(), '\t').size() != columns.size()) {
        split.messages.push_back("Read error: the input ends inside a line (the file is truncated)");
        return split;
    }
    const size_t firstDataLineNumber = size_t(columnLine - lines.begin()) + 2;
    size_t raggedLines = 0;
    size_t firstRaggedLine = 0;
    for (size_t index = 0; index < dataLines.size(); ++index) {
        const std::vector<std::string> fields = splitAt(dataLines[index], '\t');
        // The increment runs only for a line with a wrong number of fields, and the first of these
        // sets the line number.
        if (fields.size() != columns.size() && raggedLines++ == 0)
            firstRaggedLine = firstDataLineNumber + index;
        for (size_t sample = 0; sample < samples.size(); ++sample) {
            // A short line still reaches the samples it has fields for: with three samples, 11
            // fields serve the first two. Fields beyond the last sample are ignored. This test
            // also guarantees the nine fields that joined() reads.
            if (fixedColumnCount + sample < fields.size())
                contents[sample] += joined(fields, fixedColumnCount) + "\t" + fields[fixedColumnCount + sample] + "\n";
        }
    }
    const size_t passSize = samplesPerPass > 0 ? samplesPerPass : samples.size();
    for (size_t first = 0; first < samples.size(); first += passSize) {
        // The last pass may be smaller: five samples in passes of two give 2, 2 and 1.
        const std::string passSamples = std::to_string(std::min(passSize, samples.size() - first));
        // Counts all data lines, ragged ones too: 12000 lines give messages at 5000 and 10000 in
        // each pass.
        for (size_t count = progressInterval; count <= dataLines.size(); count += progressInterval)
            split.messages.push_back("Finished with " + std::to_string(count) + " lines for " + passSamples + " samples");
    }
    if (raggedLines > 0) {
        split.messages.push_back("Note: " + std::to_string(raggedLines)
                                 + " data lines do not have one field per sample; the first is line "
                                 + std::to_string(firstRaggedLine));
    }
    split.messages.push_back("Done");

    const std::vector<std::string> names = sampleFileNames(samples);
    // The names are unique, so no sample overwrites another's file.
    for (size_t sample = 0; sample < samples.size(); ++sample)
        split.files[names[sample]] = contents[sample];
    return split;
}
