// Reading a filter expression: the subset of bcftools' language the engine
// evaluates, each part outside it named.

#include "filterexpr.h"
#include "filtertype.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace {

using Kind = FilterExpression::Kind;
using Node = FilterExpression::Node;
using Op = FilterExpression::Op;

// The classes of GT as bcftools names them, in any case but "Aa" (two
// different ALT alleles), which "AA" (the same ALT twice) is apart from.
QByteArray genotypeClass(const QByteArray &given)
{
    if (given == "Aa" || given == "aA")
        return "Aa";
    for (const char *word : {"ref", "alt", "mis", "het", "hom"}) {
        if (given.compare(word, Qt::CaseInsensitive) == 0)
            return word;
    }
    for (const char *code : {"RR", "RA", "AR", "AA", "R", "A"}) {
        if (given.compare(code, Qt::CaseInsensitive) == 0)
            return code;
    }
    return QByteArray();
}

bool isName(const QByteArray &given, const char *name)
{
    return given.compare(name, Qt::CaseInsensitive) == 0;
}

// The tag after INFO/, FMT/ or FORMAT/ (any case), and its kind.
bool splitPrefix(const QByteArray &name, Kind &kind, QByteArray &tag)
{
    for (const char *prefix : {"INFO/", "FMT/", "FORMAT/"}) {
        if (name.size() > qsizetype(std::strlen(prefix)) && isName(name.left(qsizetype(std::strlen(prefix))), prefix)) {
            kind = prefix[0] == 'I' ? Kind::Info : Kind::Format;
            tag = name.mid(qsizetype(std::strlen(prefix)));
            return true;
        }
    }
    return false;
}

class Parser
{
public:
    Parser(const QByteArray &text, FilterExpression &expression) : text(text), expression(expression) {}

    // -1 when the text is not in the subset; unsupported then says where.
    int parseAll()
    {
        const int node = parseOr();
        skipSpace();
        // Text left over behind a complete expression, such as a stray closing parenthesis, is a
        // fault too.
        if (node >= 0 && at < text.size())
            return fail(text.mid(at));
        return node;
    }

    QByteArray unsupported;

private:
    int fail(const QByteArray &part)
    {
        // The first fault stays, because the loop in parseLevel() can go on reading after a -1 and
        // a later fault would hide the cause.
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
        // Spaces are skipped even when the token does not follow; apart from that the position
        // moves only on a match.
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
        Node node;
        node.kind = kind;
        node.left = left;
        node.right = right;
        node.sampleLevel = expression.nodes[size_t(left)].sampleLevel || expression.nodes[size_t(right)].sampleLevel;
        return add(node);
    }

    int parseOr() { return parseLevel(0); }

    // As bcftools binds them: | and || loosest, then & and &&; each from
    // the right, as bcftools' stack takes operators of equal precedence
    // (A & B && C is A & (B && C)).
    int parseLevel(int level)
    {
        const int node = level == 0 ? parseLevel(1) : parseUnary();
        const char symbol = level == 0 ? '|' : '&';
        skipSpace();
        if (node < 0 || at >= text.size() || text.at(at) != symbol)
            return node;
        const bool doubled = at + 1 < text.size() && text.at(at + 1) == symbol;
        at += doubled ? 2 : 1;
        const Kind kind = level == 0 ? (doubled ? Kind::Or : Kind::SampleOr) : (doubled ? Kind::And : Kind::SampleAnd);
        return combine(kind, node, parseLevel(level));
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
            // A bare tag's kind is the header's: bindHeader() checks it.
            if (expression.nodes[size_t(inner)].sampleLevel)
                return fail("! before a GT or FMT/TAG test");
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
        // Parentheses add no node: the index of the inner expression stands for the group.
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
            // Brackets, "*" and ":" belong to the name here, so FMT/AD[*:1] is taken in one piece
            // and split later by splitIndex(). The cast matters because isalnum is undefined for
            // negative char values.
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '/' || c == '.' || c == '['
                  || c == ']' || c == '*' || c == ':'))
                break;
            ++at;
        }
        return text.mid(start, at - start);
    }

    bool takeOp(Op &op)
    {
        // The first match wins, so a longer token has to stand before its own beginning: == before
        // =, <= before <.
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
            // The text ends at the next quote of the same kind and there is no escape, so a text
            // with one kind of quote in it needs the other kind around it. numeric stays false,
            // which makes "5" a text and not a number.
            const qsizetype close = text.indexOf(text.at(at), at + 1);
            if (close < 0)
                return false;
            node.text = text.mid(at + 1, close - at - 1);
            at = close + 1;
            return true;
        }
        const qsizetype start = at;
        // Letters and signs are collected for the sake of exponents such as 1e-5. from_chars must
        // then use up the whole word, so 12abc is refused.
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

    // A subscript's number, or -1 for "*" or nothing (any).
    static bool subscriptNumber(const QByteArray &text, int &number)
    {
        number = -1;
        if (text.isEmpty() || text == "*")
            return true;
        bool isNumber = false;
        number = text.toInt(&isNumber);
        return isNumber && number >= 0;
    }

    // TAG[N] (INFO), TAG[S:N] (FORMAT, S of the file's samples), TAG[*] or
    // TAG alone; sampleForm when it is TAG[S:N].
    static bool splitSubscript(QByteArray &tag, Node &node, bool &sampleForm)
    {
        sampleForm = false;
        const qsizetype open = tag.indexOf('[');
        if (open < 0)
            return !tag.contains(']');
        if (!tag.endsWith(']'))
            return false;
        node.subscripted = true;
        const QByteArray inside = tag.mid(open + 1, tag.size() - open - 2);
        tag.truncate(open);
        const qsizetype colon = inside.indexOf(':');
        sampleForm = colon >= 0;
        if (!sampleForm)
            return inside == "*" || (subscriptNumber(inside, node.index) && node.index >= 0);
        return subscriptNumber(inside.left(colon), node.sampleIndex)
            && subscriptNumber(inside.mid(colon + 1), node.index);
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
        return name.startsWith("SMPL_");
    }

    static bool isTagName(const QByteArray &name)
    {
        for (const char c : name) {
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'))
                return false;
        }
        return !name.isEmpty() && !std::isdigit(static_cast<unsigned char>(name.at(0)));
    }

    static bool isNumericOp(Op op) { return op != Op::Match && op != Op::NoMatch; }
    static bool isEquality(Op op) { return op == Op::Eq || op == Op::Ne; }

    // What a name and its value fit: a fixed column, GT, or a tag.
    bool fitsName(const QByteArray &name, Node &node)
    {
        Kind prefixed = Kind::Tag;
        QByteArray tag;
        const bool hasPrefix = splitPrefix(name, prefixed, tag);
        if (isName(name, "QUAL") || isName(name, "N_ALT")) {
            node.kind = isName(name, "QUAL") ? Kind::Qual : Kind::NAlt;
            return node.numeric ? isNumericOp(node.op)
                                : node.kind == Kind::Qual && node.missingTest && isEquality(node.op);
        }
        if (isName(name, "TYPE")) {
            node.kind = Kind::Type;
            node.typeMask = node.numeric ? 0 : variantTypeNamed(node.text);
            return node.typeMask != 0;
        }
        if (isName(name, "FILTER")) {
            node.kind = Kind::Filter;
            return !node.numeric;
        }
        if (isName(name, "ID"))
            return fitsId(node);
        if (name == "GT" || (hasPrefix && prefixed == Kind::Format && tag == "GT")) {
            node.kind = Kind::Genotype;
            node.tag = "GT";
            node.text = node.numeric ? QByteArray() : genotypeClass(node.text);
            // bcftools reads GT~"CLASS" as GT="CLASS".
            if (!isNumericOp(node.op))
                node.op = node.op == Op::Match ? Op::Eq : Op::Ne;
            return !node.text.isEmpty() && isEquality(node.op);
        }
        bool sampleForm = false;
        node.kind = hasPrefix ? prefixed : Kind::Tag;  // a bare tag: INFO or FORMAT, as the header says
        node.tag = hasPrefix ? tag : name;
        // GT takes no subscript: its classes are not values.
        if (!splitSubscript(node.tag, node, sampleForm) || !isTagName(node.tag) || node.tag == "GT"
            || (!hasPrefix && isOtherKeyword(name)))
            return false;
        // The subscript tells a bare tag's kind: TAG[S:N] FORMAT's, TAG[N] INFO's.
        if (sampleForm && node.kind == Kind::Info)
            return false;
        if (!sampleForm && node.kind == Kind::Format && node.index >= 0)
            return false;  // bcftools asks for FMT/TAG[S:N]
        if (node.kind == Kind::Tag && (sampleForm || node.index >= 0))
            node.kind = sampleForm ? Kind::Format : Kind::Info;
        return node.numeric ? isNumericOp(node.op) : isEquality(node.op);
    }

    // ID = != a text; ~ !~ a regular expression, "/i" at its end for any case.
    static bool fitsId(Node &node)
    {
        node.kind = Kind::Id;
        if (node.numeric)
            return false;
        if (isEquality(node.op))
            return true;
        node.caseBlind = node.text.endsWith("/i");
        if (node.caseBlind)
            node.text.chop(2);
        return isIdPattern(node.text);
    }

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
        node.written = text.mid(start, at - start).trimmed();
        node.name = name.contains('[') ? name.left(name.indexOf('[')) : name;  // without its subscript
        node.missingTest = !node.numeric && node.text == ".";
        if (!fitsName(name, node))
            return fail(node.written);
        node.sampleLevel = node.kind == Kind::Genotype || node.kind == Kind::Format;
        return add(node);
    }

    const QByteArray &text;
    FilterExpression &expression;
    qsizetype at = 0;
};

} // namespace

bool FilterExpression::parse(const QByteArray &text, FilterExpression &expression, QByteArray &unsupported)
{
    // An expression used before has to be emptied, since the parser only appends nodes.
    expression = FilterExpression();
    Parser parser(text, expression);
    expression.root = parser.parseAll();
    unsupported = parser.unsupported;
    // Nodes added ahead of the fault are dropped, so isEmpty() is true after a failed parse.
    if (expression.root < 0)
        expression.nodes.clear();
    return expression.root >= 0;
}
