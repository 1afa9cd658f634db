// Reading a filter expression: the subset of bcftools' language the engine
// evaluates, each part outside it named.

#include "filterexpr.h"
#include "filtertype.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace {

using Kind = FilterExpression::Kind;
using Node = FilterExpression::Node;
using Op = FilterExpression::Op;

const char *const genotypeClasses[] = {"ref", "alt", "mis", "het", "hom", "HET", "HOM",
                                       "RR",  "RA",  "AR",  "AA",  "R",   "A"};

class Parser
{
public:
    Parser(const QByteArray &text, FilterExpression &expression) : text(text), expression(expression) {}

    // -1 when the text is not in the subset; unsupported then says where.
    int parseAll()
    {
        const int node = parseOr();
        skipSpace();
        if (node >= 0 && at < text.size())
            return fail(text.mid(at));
        return node;
    }

    QByteArray unsupported;

private:
    int fail(const QByteArray &part)
    {
        if (unsupported.isEmpty())
            unsupported = part.isEmpty() ? QByteArray("the end of the expression") : part;
        return -1;
    }

    void skipSpace()
    {
        while (at < text.size() && text.at(at) == ' ')
            ++at;
    }

    bool take(const char *token)
    {
        skipSpace();
        if (!text.mid(at).startsWith(token))
            return false;
        at += qsizetype(std::strlen(token));
        return true;
    }

    int add(Node node)
    {
        expression.nodes.push_back(node);
        return int(expression.nodes.size()) - 1;
    }

    int combine(Kind kind, int left, int right)
    {
        if (left < 0 || right < 0)
            return -1;
        const Node &l = expression.nodes[size_t(left)];
        const Node &r = expression.nodes[size_t(right)];
        const bool perSample = kind == Kind::SampleAnd || kind == Kind::SampleOr;
        // bcftools gives && and || within one sample no meaning of their own.
        for (const Node *operand : {&l, &r}) {
            if (perSample && operand->sampleLevel && (operand->kind == Kind::And || operand->kind == Kind::Or))
                return fail("&& or || inside & or |");
        }
        Node node;
        node.kind = kind;
        node.left = left;
        node.right = right;
        node.sampleLevel = l.sampleLevel || r.sampleLevel;
        return add(node);
    }

    int parseOr() { return parseLevel(0); }

    // As bcftools binds them, loosest first: ||, |, &&, &.
    int parseLevel(int level)
    {
        const struct
        {
            const char *token;
            Kind kind;
        } levels[] = {{"||", Kind::Or}, {"|", Kind::SampleOr}, {"&&", Kind::And}, {"&", Kind::SampleAnd}};
        const auto operand = [&] { return level < 3 ? parseLevel(level + 1) : parseUnary(); };
        const auto takeOperator = [&] {
            skipSpace();
            const QByteArray rest = text.mid(at, 2);
            const bool doubled = rest.size() == 2 && rest.at(0) == rest.at(1);
            return doubled == (std::strlen(levels[level].token) == 2) && take(levels[level].token);
        };
        int node = operand();
        while (takeOperator())
            node = combine(levels[level].kind, node, operand());
        return node;
    }

    int parseUnary()
    {
        if (take("!")) {
            const qsizetype start = at;
            if (!take("("))
                return fail(text.mid(start - 1));
            const int inner = parseGroupRest();
            if (inner < 0)
                return -1;
            if (expression.nodes[size_t(inner)].sampleLevel)
                return fail("! before a GT, FMT/TAG or bare TAG test");
            Node node;
            node.kind = Kind::Not;
            node.left = inner;
            return add(node);
        }
        if (take("("))
            return parseGroupRest();
        return parseComparison();
    }

    int parseGroupRest()
    {
        const int inner = parseOr();
        if (inner >= 0 && !take(")"))
            return fail(text.mid(at));
        return inner;
    }

    QByteArray takeName()
    {
        skipSpace();
        const qsizetype start = at;
        while (at < text.size()) {
            const char c = text.at(at);
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '/' || c == '.' || c == '['
                  || c == ']' || c == '*' || c == ':'))
                break;
            ++at;
        }
        return text.mid(start, at - start);
    }

    bool takeOp(Op &op)
    {
        const struct
        {
            const char *token;
            Op op;
        } ops[] = {{"==", Op::Eq}, {"!=", Op::Ne}, {"!~", Op::NoMatch}, {"<=", Op::Le}, {">=", Op::Ge},
                   {"=", Op::Eq},  {"<", Op::Lt},  {">", Op::Gt},       {"~", Op::Match}};
        for (const auto &each : ops) {
            if (take(each.token)) {
                op = each.op;
                return true;
            }
        }
        return false;
    }

    // A quoted text, or a number.
    bool takeValue(Node &node)
    {
        skipSpace();
        if (at < text.size() && (text.at(at) == '"' || text.at(at) == '\'')) {
            const qsizetype close = text.indexOf(text.at(at), at + 1);
            if (close < 0)
                return false;
            node.text = text.mid(at + 1, close - at - 1);
            at = close + 1;
            return true;
        }
        const qsizetype start = at;
        while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text.at(at))) || text.at(at) == '.'
                                    || text.at(at) == '-' || text.at(at) == '+'))
            ++at;
        const QByteArray word = text.mid(start, at - start);
        const auto parsed = std::from_chars(word.constData(), word.constData() + word.size(), node.number);
        node.numeric = !word.isEmpty() && parsed.ec == std::errc() && parsed.ptr == word.constData() + word.size();
        return node.numeric;
    }

    // The comparison that starts at start, up to the space, & | or ) after it.
    QByteArray comparisonAt(qsizetype start)
    {
        qsizetype end = start;
        while (end < text.size() && !std::strchr(" &|)", text.at(end)))
            ++end;
        return text.mid(start, end - start);
    }

    // TAG[N] (INFO), TAG[*:N] (FORMAT), TAG[*] or TAG alone.
    bool splitIndex(QByteArray &tag, int &index, bool format)
    {
        const qsizetype open = tag.indexOf('[');
        if (open < 0)
            return !tag.contains(']');
        if (!tag.endsWith(']'))
            return false;
        QByteArray inside = tag.mid(open + 1, tag.size() - open - 2);
        tag.truncate(open);
        if (inside == "*")
            return true;
        if (format && !inside.startsWith("*:"))
            return false;
        bool isNumber = false;
        index = inside.mid(format ? 2 : 0).toInt(&isNumber);
        return isNumber && index >= 0;
    }

    // Names bcftools gives a meaning this subset does not evaluate.
    static bool isOtherKeyword(const QByteArray &name)
    {
        const char *const keywords[] = {"CHROM", "POS", "REF", "ALT", "ILEN", "MAF",
                                        "N_SAMPLES", "N_MISSING", "F_MISSING", "N_PASS", "F_PASS"};
        for (const char *keyword : keywords) {
            if (name == keyword)
                return true;
        }
        return name.startsWith("SMPL_") || name.startsWith("FMT/") || name.startsWith("FORMAT/")
            || name.startsWith("INFO/");
    }

    static bool isTagName(const QByteArray &name)
    {
        for (const char c : name) {
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'))
                return false;
        }
        return !name.isEmpty() && !std::isdigit(static_cast<unsigned char>(name.at(0)));
    }

    bool isNumericOp(Op op) { return op != Op::Match && op != Op::NoMatch; }
    bool isEquality(Op op) { return op == Op::Eq || op == Op::Ne; }

    int parseComparison()
    {
        skipSpace();
        const qsizetype start = at;
        const QByteArray name = takeName();
        Node node;
        if (name.isEmpty() || !takeOp(node.op))
            return fail(text.mid(start));
        if (!takeValue(node))
            return fail(comparisonAt(start));
        const QByteArray comparison = text.mid(start, at - start).trimmed();
        bool fits = false;
        node.missingTest = !node.numeric && node.text == ".";
        if (name == "QUAL" || name == "N_ALT") {
            node.kind = name == "QUAL" ? Kind::Qual : Kind::NAlt;
            fits = node.numeric ? isNumericOp(node.op) : node.kind == Kind::Qual && node.missingTest && isEquality(node.op);
        } else if (name == "TYPE") {
            node.kind = Kind::Type;
            node.typeMask = node.numeric ? 0 : variantTypeNamed(node.text);
            fits = node.typeMask != 0;
        } else if (name == "FILTER" || name == "ID") {
            node.kind = name == "ID" ? Kind::Id : Kind::Filter;
            fits = !node.numeric && (node.kind == Kind::Filter || isEquality(node.op));
        } else if (name == "GT" || name == "FMT/GT" || name == "FORMAT/GT") {
            node.kind = Kind::Genotype;
            node.tag = "GT";
            fits = !node.numeric && isEquality(node.op)
                && std::find_if(std::begin(genotypeClasses), std::end(genotypeClasses),
                                [&](const char *c) { return node.text == c; })
                    != std::end(genotypeClasses);
        } else if (name.startsWith("INFO/") || name.startsWith("FMT/") || name.startsWith("FORMAT/")) {
            node.kind = name.startsWith("INFO/") ? Kind::Info : Kind::Format;
            node.tag = name.mid(name.indexOf('/') + 1);
            fits = splitIndex(node.tag, node.index, node.kind == Kind::Format) && isTagName(node.tag)
                && (node.numeric ? isNumericOp(node.op) : isEquality(node.op));
        } else if (isTagName(name) && !isOtherKeyword(name)) {
            node.kind = Kind::Tag;  // INFO or FORMAT, as the header says
            node.tag = name;
            fits = node.numeric ? isNumericOp(node.op) : isEquality(node.op);
        }
        if (!fits)
            return fail(comparison);
        // A bare tag may be FORMAT's: the header tells once it is read.
        node.sampleLevel = node.kind == Kind::Genotype || node.kind == Kind::Format || node.kind == Kind::Tag;
        return add(node);
    }

    const QByteArray &text;
    FilterExpression &expression;
    qsizetype at = 0;
};

} // namespace

bool FilterExpression::parse(const QByteArray &text, FilterExpression &expression, QByteArray &unsupported)
{
    expression = FilterExpression();
    Parser parser(text, expression);
    expression.root = parser.parseAll();
    unsupported = parser.unsupported;
    if (expression.root < 0)
        expression.nodes.clear();
    return expression.root >= 0;
}
