// The tests of one value of a line against a comparison of -i/-e, as
// bcftools makes them.

#include "filtervalues.h"
#include "filtertype.h"

#include "genotype.h"

#include <charconv>
#include <cstring>

namespace filtervalues {

using Kind = FilterExpression::Kind;
using Node = FilterExpression::Node;
using Op = FilterExpression::Op;

bool isMissing(const char *begin, const char *end)
{
    return begin == end || (end - begin == 1 && *begin == '.');
}

static bool isText(const char *begin, const char *end, const char *text, const char *textEnd)
{
    return end - begin == textEnd - text && std::memcmp(begin, text, size_t(end - begin)) == 0;
}

bool equalsText(const Node &node, const char *begin, const char *end)
{
    return isText(begin, end, node.text.constData(), node.text.constData() + node.text.size());
}

// = holds when the value is one of the text's comma-separated parts, !=
// when it is not one of them all, as bcftools compares strings.
static bool comparesText(const Node &node, const char *begin, const char *end)
{
    const char *const textEnd = node.text.constData() + node.text.size();
    for (const char *part = node.text.constData();; ++part) {
        const char *partEnd = findByte(part, textEnd, ',');
        if (isText(begin, end, part, partEnd) == (node.op == Op::Eq))
            return true;
        if (partEnd == textEnd)
            return false;
        part = partEnd;
    }
}

bool comparesNumber(const Node &node, double value)
{
    switch (node.op) {
    case Op::Lt:
        return value < node.number;
    case Op::Le:
        return value <= node.number;
    case Op::Eq:
        return value == node.number;
    case Op::Ne:
        return value != node.number;
    case Op::Ge:
        return value >= node.number;
    case Op::Gt:
        return value > node.number;
    case Op::Match:
    case Op::NoMatch:
        break;
    }
    return false;
}

// Whether op holds between the value [begin, end) and the node's.
bool compares(const Node &node, const char *begin, const char *end)
{
    if (isMissing(begin, end))
        return node.op == Op::Ne;
    if (!node.numeric)
        return comparesText(node, begin, end);
    double value = 0;
    const auto parsed = std::from_chars(begin, end, value);
    if (parsed.ec != std::errc() || parsed.ptr != end)
        return node.op == Op::Ne;
    return comparesNumber(node, value);
}

// bcftools reads the missing values of an INFO Integer tag of several values
// as this number.
constexpr double missingInteger = -2147483648.0;

// Whether one value [begin, end) of a tag holds for node.
static bool valueHolds(const Node &node, const char *begin, const char *end, bool missingIsNumber)
{
    if (node.missingTest)
        return isMissing(begin, end) == (node.op == Op::Eq);
    if (missingIsNumber && isMissing(begin, end))
        return node.numeric ? comparesNumber(node, missingInteger) : node.op == Op::Ne;
    return compares(node, begin, end);
}

// Any of the comma-separated values in [begin, end), or only the index-th.
bool anyValueCompares(const Node &node, const char *begin, const char *end, int index, bool missingIsNumber)
{
    int i = 0;
    for (const char *value = begin;; ++i) {
        const char *valueEnd = findByte(value, end, ',');
        if ((index < 0 || index == i) && valueHolds(node, value, valueEnd, missingIsNumber))
            return true;
        if (valueEnd == end)
            return index > i && valueHolds(node, end, end, false);  // past the last: missing
        value = valueEnd + 1;
    }
}

// An INFO tag's values, absent when begin is null. As bcftools reads them,
// a single number stands for every index (a text does not), and an index
// past the last value is a missing value.
static bool infoHolds(const Node &node, const char *begin, const char *end)
{
    if (!begin)
        return node.integerVector && node.missingTest ? node.op == Op::Eq : valueHolds(node, end, end, false);
    const bool single = node.value == FilterExpression::Value::Number && !std::memchr(begin, ',', size_t(end - begin));
    if (node.index < 0 || single) {
        // Through an index, a lone "." is a value bcftools never finds missing.
        if (node.missingTest && (node.integerVector || (node.index >= 0 && isMissing(begin, end))))
            return node.op == Op::Ne;
        return anyValueCompares(node, begin, end, -1, node.integerVector);
    }
    return anyValueCompares(node, begin, end, node.index);
}

bool isEquality(Op op)
{
    return op == Op::Eq || op == Op::Ne;
}

bool typeHolds(const Node &node, int types)
{
    const bool holds = node.op == Op::Match || node.op == Op::NoMatch ? (types & node.typeMask) != 0
                                                                        : types == node.typeMask;
    return (node.op == Op::Ne || node.op == Op::NoMatch) ? !holds : holds;
}

// The value of key in INFO [begin, end); found false when absent.
static bool infoValue(const char *begin, const char *end, const QByteArray &key, const char *&value, const char *&valueEnd)
{
    for (const char *entry = begin; entry < end;) {
        const char *entryEnd = findByte(entry, end, ';');
        const char *equals = findByte(entry, entryEnd, '=');
        if (equals - entry == key.size() && std::memcmp(entry, key.constData(), size_t(key.size())) == 0) {
            value = equals == entryEnd ? equals : equals + 1;
            valueEnd = entryEnd;
            return true;
        }
        entry = entryEnd + 1;
    }
    return false;
}

// An INFO tag's test on the line's INFO column [begin, end). As bcftools
// reads a Flag, it is 1 where present and 0 where absent.
bool infoTagHolds(const Node &node, const char *begin, const char *end)
{
    const char *value = nullptr;
    const char *valueEnd = nullptr;
    const bool present = infoValue(begin, end, node.tag, value, valueEnd);
    if (node.value == FilterExpression::Value::Flag) {
        static const char digits[] = "01";
        return compares(node, digits + present, digits + present + 1);
    }
    if (!present)
        return infoHolds(node, nullptr, begin);  // missing
    if (value == valueEnd)
        value = "1", valueEnd = value + 1;  // a key without a value
    return infoHolds(node, value, valueEnd);
}

// Whether the ';'-separated names of [begin, end) all appear in the list
// names (same set when exact).
static bool namesWithin(const char *begin, const char *end, const QByteArray &names)
{
    for (const char *name = begin; name < end;) {
        const char *nameEnd = findByte(name, end, ';');
        bool found = false;
        for (qsizetype from = 0; from <= names.size() && !found;) {
            qsizetype to = names.indexOf(';', from);
            if (to < 0)
                to = names.size();
            found = to - from == nameEnd - name && std::memcmp(names.constData() + from, name, size_t(to - from)) == 0;
            from = to + 1;
        }
        if (!found)
            return false;
        name = nameEnd + 1;
    }
    return true;
}

bool filterHolds(const Node &node, const char *begin, const char *end)
{
    const char *const given = node.text.constData();
    const char *const givenEnd = given + node.text.size();
    const bool lineMissing = isMissing(begin, end);
    const bool givenMissing = node.text == ".";
    bool result = false;
    if (lineMissing || givenMissing) {
        result = node.op == Op::Match || node.op == Op::NoMatch ? lineMissing && givenMissing
                                                                : lineMissing == givenMissing;
    } else if (node.op == Op::Match || node.op == Op::NoMatch) {
        result = namesWithin(given, givenEnd, QByteArray::fromRawData(begin, int(end - begin)));
    } else {
        const QByteArray line = QByteArray::fromRawData(begin, int(end - begin));
        result = namesWithin(given, givenEnd, line) && namesWithin(begin, end, node.text);
    }
    return (node.op == Op::Ne || node.op == Op::NoMatch) ? !result : result;
}

// The class a GT subfield [begin, end) belongs to, as bcftools tells them
// at any ploidy: RR no ALT, RA a 0 and an ALT, AA one ALT alone, Aa two
// different ALTs; R and A haploid.
bool genotypeIs(const QByteArray &wanted, const char *begin, const char *end)
{
    int alleles = 0;
    bool missing = begin == end;
    bool ref = false;
    bool twoAlts = false;
    long firstAlt = -1;
    forEachAllele(begin, end, [&](long allele, const char *, const char *) {
        ++alleles;
        if (allele < 0)
            missing = true;
        else if (allele == 0)
            ref = true;
        else if (firstAlt < 0)
            firstAlt = allele;
        else
            twoAlts = twoAlts || allele != firstAlt;
    });
    if (wanted == "mis")
        return missing;
    if (missing)
        return false;
    const bool alt = firstAlt >= 0;
    const bool haploid = alleles == 1;
    if (wanted == "ref" || wanted == "alt")
        return alt == (wanted == "alt");
    if (wanted == "R" || wanted == "A")
        return haploid && alt == (wanted == "A");
    if (haploid)
        return false;
    if (wanted == "RR")
        return !alt;
    if (wanted == "RA" || wanted == "AR")
        return ref && alt;
    if (wanted == "AA" || wanted == "Aa")
        return !ref && twoAlts == (wanted == "Aa");
    if (wanted == "het")
        return alt && (ref || twoAlts);
    return !alt || (!ref && !twoAlts);  // "hom"
}

} // namespace filtervalues
