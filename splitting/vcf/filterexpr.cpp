#include "filterexpr.h"
#include "filtertype.h"
#include "filtervalues.h"

#include "genotype.h"

#include <regex.h>

#include <algorithm>

using namespace filtervalues;

namespace {

using Kind = FilterExpression::Kind;
using Node = FilterExpression::Node;
using Op = FilterExpression::Op;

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
// sample, else the sample side's or the site side's. | of a site test and
// a sample test holds in the sample test's samples alone.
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
        if (left.sampleLevel != right.sampleLevel)
            return sample(left.sampleLevel ? node.left : node.right, samples, position);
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

// Whether the test holds for the file, as bcftools +split keeps it beside
// the samples': && and || of what each side holds, | too, and & of a site
// test and a sample test whenever both sides hold, though no one sample
// then may ((QUAL>1 | GT="RA") & DP>1 holds without an RA sample).
bool FilterEvaluator::site(int index, const Samples &samples) const
{
    const Node &node = expression.nodes[size_t(index)];
    if (!node.sampleLevel)
        return siteValue[size_t(index)];
    const bool oneSideSamples = node.right >= 0
        && !(expression.nodes[size_t(node.left)].sampleLevel && expression.nodes[size_t(node.right)].sampleLevel);
    if (node.kind == Kind::And || (node.kind == Kind::SampleAnd && oneSideSamples))
        return site(node.left, samples) && site(node.right, samples);
    if (node.kind == Kind::Or || node.kind == Kind::SampleOr)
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
