#include "filterexpr.h"
#include "filtertype.h"

#include "genotype.h"

#include <regex.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

using Kind = FilterExpression::Kind;
using Node = FilterExpression::Node;
using Op = FilterExpression::Op;

bool isMissing(const char *begin, const char *end)
{
    return begin == end || (end - begin == 1 && *begin == '.');
}

bool isText(const char *begin, const char *end, const char *text, const char *textEnd)
{
    return end - begin == textEnd - text && std::memcmp(begin, text, size_t(end - begin)) == 0;
}

bool equalsText(const Node &node, const char *begin, const char *end)
{
    return isText(begin, end, node.text.constData(), node.text.constData() + node.text.size());
}

// = holds when the value is one of the text's comma-separated parts, !=
// when it is not one of them all, as bcftools compares strings.
bool comparesText(const Node &node, const char *begin, const char *end)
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
bool valueHolds(const Node &node, const char *begin, const char *end, bool missingIsNumber)
{
    if (node.missingTest)
        return isMissing(begin, end) == (node.op == Op::Eq);
    if (missingIsNumber && isMissing(begin, end))
        return node.numeric ? comparesNumber(node, missingInteger) : node.op == Op::Ne;
    return compares(node, begin, end);
}

// Any of the comma-separated values in [begin, end), or only the index-th.
bool anyValueCompares(const Node &node, const char *begin, const char *end, int index, bool missingIsNumber = false)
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
// a single value stands for every index, and an index past the last of
// several values holds nothing.
bool infoHolds(const Node &node, const char *begin, const char *end)
{
    if (!begin)
        return node.integerVector && node.missingTest ? node.op == Op::Eq : valueHolds(node, end, end, false);
    const bool single = !std::memchr(begin, ',', size_t(end - begin));
    if (node.index < 0 || single) {
        // Through an index, a lone "." is a value bcftools never finds missing.
        if (node.missingTest && (node.integerVector || (node.index >= 0 && isMissing(begin, end))))
            return node.op == Op::Ne;
        return anyValueCompares(node, begin, end, -1, node.integerVector);
    }
    const char *value = begin;
    for (int i = 0; i < node.index; ++i) {
        value = findByte(value, end, ',');
        if (value == end)
            return false;
        ++value;
    }
    return valueHolds(node, value, findByte(value, end, ','), false);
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
bool infoValue(const char *begin, const char *end, const QByteArray &key, const char *&value, const char *&valueEnd)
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
bool namesWithin(const char *begin, const char *end, const QByteArray &names)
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

// The class a GT subfield [begin, end) belongs to, as bcftools tells them.
bool genotypeIs(const QByteArray &wanted, const char *begin, const char *end)
{
    int alleles = 0;
    int refs = 0;
    bool missing = begin == end;
    bool differ = false;
    long first = -1;
    forEachAllele(begin, end, [&](long allele, const char *, const char *) {
        ++alleles;
        if (allele < 0) {
            missing = true;
            return;
        }
        refs += allele == 0;
        differ = differ || (first >= 0 && allele != first);
        if (first < 0)
            first = allele;
    });
    if (wanted == "mis")
        return missing;
    if (missing)
        return false;
    const bool het = differ;
    if (wanted == "ref")
        return refs == alleles;
    if (wanted == "alt")
        return refs < alleles;
    if (wanted == "het")
        return het;
    if (wanted == "hom")
        return alleles >= 2 && !het;
    if (wanted == "RR")
        return alleles == 2 && refs == 2;
    if (wanted == "RA" || wanted == "AR")
        return alleles == 2 && refs == 1;
    if (wanted == "AA")
        return alleles == 2 && refs == 0 && !het;
    if (wanted == "Aa")
        return alleles == 2 && refs == 0 && het;
    if (wanted == "R")
        return alleles == 1 && refs == 1;
    return alleles == 1 && refs == 0;  // "A"
}

} // namespace

// A compiled ID~ pattern: POSIX basic regular expressions, as bcftools'.
struct IdPattern
{
    regex_t regex;
    explicit IdPattern(const Node &node)
    {
        regcomp(&regex, node.text.constData(), REG_NOSUB | (node.caseBlind ? REG_ICASE : 0));
    }
    ~IdPattern() { regfree(&regex); }
    IdPattern(const IdPattern &) = delete;
    IdPattern &operator=(const IdPattern &) = delete;
};

bool isIdPattern(const QByteArray &pattern)
{
    regex_t regex;
    if (regcomp(&regex, pattern.constData(), REG_NOSUB) != 0)
        return false;
    regfree(&regex);
    return true;
}

FilterEvaluator::FilterEvaluator(const FilterExpression &expression)
    : expression(expression)
    , siteValue(expression.nodes.size())
    , subfield(expression.nodes.size(), -1)
    , fileSite(expression.nodes.size())
    , patterns(expression.nodes.size())
{
    for (size_t i = 0; i < expression.nodes.size(); ++i) {
        const Node &node = expression.nodes[i];
        if (node.kind == Kind::Id && !isEquality(node.op))
            patterns[i] = std::make_unique<IdPattern>(node);
    }
}

FilterEvaluator::~FilterEvaluator() = default;

bool FilterEvaluator::idMatches(size_t node, const char *begin, const char *end)
{
    // regexec reads a NUL-ended text; the buffer grows to the longest ID once.
    idText.assign(begin, end);
    idText.push_back('\0');
    const bool found = regexec(&patterns[node]->regex, idText.data(), 0, nullptr, 0) == 0;
    return found == (expression.nodes[node].op == Op::Match);
}

// A test of the site alone that combines others: known once its operands are.
void FilterEvaluator::combineSite(size_t i)
{
    const Node &node = expression.nodes[i];
    const bool left = siteValue[size_t(node.left)] != 0;
    const bool right = node.right >= 0 && siteValue[size_t(node.right)] != 0;
    const bool isAnd = node.kind == Kind::And || node.kind == Kind::SampleAnd;
    siteValue[i] = node.kind == Kind::Not ? !left : isAnd ? left && right : left || right;
}

void FilterEvaluator::startLine(const char *line, const char *formatEnd)
{
    const char *column[9];
    const char *p = line;
    for (int i = 0; i < 9; ++i) {
        column[i] = p;
        p = i < 8 ? findTab(p, formatEnd) + 1 : p;
    }
    const auto columnEnd = [&](int i) { return i < 8 ? column[i + 1] - 1 : formatEnd; };
    for (size_t i = 0; i < expression.nodes.size(); ++i) {
        const Node &node = expression.nodes[i];
        switch (node.kind) {
        case Kind::Qual:
            siteValue[i] = node.missingTest ? isMissing(column[5], columnEnd(5)) == (node.op == Op::Eq)
                                            : compares(node, column[5], columnEnd(5));
            break;
        case Kind::Type:
            siteValue[i] = typeHolds(node, variantTypes(column[3], columnEnd(3), column[4], columnEnd(4)));
            break;
        case Kind::NAlt:
            siteValue[i] = comparesNumber(node, altAlleleCount(column[4], columnEnd(4)));
            break;
        case Kind::Filter:
            siteValue[i] = filterHolds(node, column[6], columnEnd(6));
            break;
        case Kind::Id:
            // ID "." is a text of its own: ID="." holds for it.
            siteValue[i] = patterns[i] ? idMatches(i, column[2], columnEnd(2))
                                       : equalsText(node, column[2], columnEnd(2)) == (node.op == Op::Eq);
            break;
        case Kind::Info:
            siteValue[i] = infoTagHolds(node, column[7], columnEnd(7));
            break;
        case Kind::Tag:  // bound to INFO or FORMAT before any line
        case Kind::Format:
        case Kind::Genotype:
            subfield[i] = formatKeyPlace(column[8], formatEnd, node.tag.constData(), size_t(node.tag.size()));
            break;
        case Kind::And:
        case Kind::Or:
        case Kind::SampleAnd:
        case Kind::SampleOr:
        case Kind::Not:
            if (!node.sampleLevel)
                combineSite(i);
            break;
        }
    }
}

// A GT or FMT/TAG test of the sample at position among the file's.
bool FilterEvaluator::leaf(const Node &node, int index, const Samples &samples, int position) const
{
    const int place = subfield[size_t(index)];
    if (node.sampleIndex >= 0 && node.sampleIndex != position)
        return false;
    const SampleField value = subfieldAt(samples.fields[samples.columns[position]], place);
    if (node.kind == Kind::Format)
        return anyValueCompares(node, value.begin, value.end, node.index);
    // As bcftools +split reads a line without GT: no class holds, != holds.
    if (place < 0)
        return node.op == Op::Ne;
    return genotypeIs(node.text, value.begin, value.end) == (node.op == Op::Eq);
}

// The test for one sample. bcftools +split gives && and || a value per
// sample too, when they hold: && the samples where either side holds (a
// site test holds in none), || every sample once both sides are per
// sample, else the sample side's or the site side's.
bool FilterEvaluator::sample(int index, const Samples &samples, int position) const
{
    const Node &node = expression.nodes[size_t(index)];
    if (!node.sampleLevel)
        return siteValue[size_t(index)];
    const Node &left = expression.nodes[size_t(std::max(node.left, 0))];
    const Node &right = expression.nodes[size_t(std::max(node.right, 0))];
    switch (node.kind) {
    case Kind::SampleAnd:
        return sample(node.left, samples, position) && sample(node.right, samples, position);
    case Kind::SampleOr:
        return sample(node.left, samples, position) || sample(node.right, samples, position);
    case Kind::And:
        return fileSite[size_t(index)]
            && ((left.sampleLevel && sample(node.left, samples, position))
                || (right.sampleLevel && sample(node.right, samples, position)));
    case Kind::Or:
        if (left.sampleLevel && right.sampleLevel)
            return fileSite[size_t(index)];
        return sample(node.left, samples, position) || sample(node.right, samples, position);
    default:
        return leaf(node, index, samples, position);
    }
}

bool FilterEvaluator::site(int index, const Samples &samples) const
{
    const Node &node = expression.nodes[size_t(index)];
    if (!node.sampleLevel)
        return siteValue[size_t(index)];
    if (node.kind == Kind::And)
        return site(node.left, samples) && site(node.right, samples);
    if (node.kind == Kind::Or)
        return site(node.left, samples) || site(node.right, samples);
    const int count = int(samples.columnsEnd - samples.columns);
    for (int position = 0; position < count; ++position) {
        if (sample(index, samples, position))
            return true;
    }
    return false;
}

bool FilterEvaluator::holds(const Field *fields, const int *columns, const int *columnsEnd) const
{
    const Samples samples{fields, columns, columnsEnd};
    // && and || over samples first, children before parents, for the
    // sample tests above them.
    for (size_t i = 0; i < expression.nodes.size(); ++i) {
        const Node &node = expression.nodes[i];
        if (node.sampleLevel && (node.kind == Kind::And || node.kind == Kind::Or))
            fileSite[i] = site(int(i), samples);
    }
    return site(expression.root, samples);
}
