#ifndef FILTEREXPR_H
#define FILTEREXPR_H

// The expressions of -i and -e, a subset of bcftools' filter language,
// applied to each file as bcftools +split applies them: a sample-level test
// (GT, FMT/TAG) holds for a file when it holds for one of its samples.
//
//   QUAL, N_ALT             < <= = == != >= > NUMBER; QUAL = != "."
//   TYPE                    = != ~ !~ "snp" "mnp" "indel" "ref" "other"
//                           "bnd" "overlap" (plurals, any case)
//   FILTER                  = != ~ !~ "NAME[;NAME...]" ("." no filter)
//   ID                      = != "TEXT"; ~ !~ "REGEX" ("REGEX/i": any case)
//   INFO/TAG, INFO/TAG[N]   < <= = == != >= > NUMBER, = != "TEXT" or "."
//   FMT/TAG, FMT/TAG[S:N]   as INFO/TAG, per sample (FORMAT/ too); S, N a
//                           number, * or nothing for any
//   TAG                     INFO/TAG or FMT/TAG, as the header declares it
//   GT                      = != (~ !~ alike) "ref" "alt" "mis" "het" "hom"
//                           "RR" "RA" "AR" "AA" "Aa" "R" "A" (any case but Aa)
//   A & B, A | B            both or either in one sample
//   A && B, A || B          both or either, each in any sample
//   !(A)                    not A, for A without sample-level tests
//
// Names of the fixed columns and the INFO/ and FMT/ prefixes are taken in
// any case. & and && bind before | and ||; each binds from the left.
// A missing value ("." or an absent tag) makes a comparison false, but !=
// true; a value holding several numbers compares true when one of them does.
// = "." holds when a value is missing, != "." when one is not. As bcftools
// reads them, the missing numbers of an INFO Integer tag of several values
// are the number -2147483648, and = "." holds only when the tag is absent.
// A text with commas is each of its parts: "a,b" is "a" or "b". As
// bcftools reads indexes, INFO/TAG[N] of a Number=1 tag is the whole tag,
// FMT/TAG of a Number=1 tag its first value, and an index past the last
// value a missing value.

#include "genotype.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <vector>

class HeaderTags;

// Why an expression does not fit the header it is to read.
struct FilterBindProblem
{
    enum class Kind {
        None,
        TagUndefined,      // subject: a prefixed tag (INFO/DPP, FMT/GQQ, GT) no line defines
        BareTagUndefined,  // subject: a bare tag neither INFO nor FORMAT defines
        BareTagAmbiguous,  // subject: a bare tag INFO and FORMAT both define
        FilterUndefined,   // subject: a FILTER name no ##FILTER line defines
        StringAsNumber,    // subject: the comparison of a String tag with a number
        NumberAsString,    // subject: the comparison of a number or flag with a text
        NegatedSample,     // subject: a bare FORMAT tag's comparison inside !( )
    };
    Kind kind = Kind::None;
    QByteArray subject;
    QList<QByteArray> names;  // the header's names, written as subject is, for the nearest

    explicit operator bool() const { return kind != Kind::None; }
};

class FilterExpression
{
public:
    // The expression, or false with the part it does not take in unsupported.
    static bool parse(const QByteArray &text, FilterExpression &expression, QByteArray &unsupported);

    bool isEmpty() const { return nodes.empty(); }

    // Resolves bare tags and reads the tags' types from the header; the
    // first name or comparison the header rules out, as bcftools does.
    FilterBindProblem bindHeader(const HeaderTags &header);
    // Once bound: the comparisons of a String tag with a text holding a
    // comma, which bcftools reads as a list of alternatives.
    QList<QByteArray> commaLists() const;

    struct Node;
    // The first FMT/TAG[S:N] whose S is not below samples, or null.
    const Node *sampleIndexPast(int samples) const;

    enum class Kind { And, Or, SampleAnd, SampleOr, Not, Qual, NAlt, Type, Filter, Id, Tag, Info, Format, Genotype };
    enum class Op { Lt, Le, Eq, Ne, Ge, Gt, Match, NoMatch };
    enum class Value { Unknown, Number, Text, Flag };  // INFO/FORMAT tags, as the header declares them

    struct Node
    {
        Kind kind = Kind::Qual;
        int left = -1;  // operands of And ... Not
        int right = -1;
        bool sampleLevel = false;  // a GT or FMT/TAG test below
        Op op = Op::Eq;
        QByteArray written;  // the comparison as given
        QByteArray name;     // the tag as given (INFO/DP, DP, GT)
        QByteArray tag;      // INFO/FMT; GT
        QByteArray text;     // a quoted value; GT's class; FILTER's names, ';'-separated
        bool numeric = false;
        bool missingTest = false;    // compared with "."
        bool integerVector = false;  // INFO Integer, Number other than 1
        Value value = Value::Unknown;
        double number = 0;
        int index = -1;        // INFO/TAG[N], FMT/TAG[S:N]: N; once bound, as bcftools reads the tag's Number
        int sampleIndex = -1;  // FMT/TAG[S:N]: S, of the file's samples
        bool subscripted = false;  // TAG[...] given
        int typeMask = 0;      // TYPE: the variant types named
        bool caseBlind = false;  // ID~"REGEX/i"
    };

    std::vector<Node> nodes;
    int root = -1;
};

struct IdPattern;

// Evaluates an expression line by line and file by file, one per thread:
// startLine() tests what the line says for all samples, holds() each file.
class FilterEvaluator
{
public:
    explicit FilterEvaluator(const FilterExpression &expression);
    ~FilterEvaluator();

    // The line up to the end of its FORMAT column.
    void startLine(const char *line, const char *formatEnd);
    // Whether the expression holds for the file of these sample fields.
    using Field = SampleField;
    bool holds(const Field *fields, const int *columns, const int *columnsEnd) const;

private:
    struct Samples
    {
        const Field *fields;
        const int *columns;
        const int *columnsEnd;
    };
    bool site(int node, const Samples &samples) const;
    bool sample(int node, const Samples &samples, int position) const;
    bool leaf(const FilterExpression::Node &node, int index, const Samples &samples, int position) const;
    void combineSite(size_t node);
    bool idMatches(size_t node, const char *begin, const char *end);

    const FilterExpression &expression;
    std::vector<char> siteValue;  // per node, for the line
    std::vector<int> subfield;    // per FMT/GT node: its place in FORMAT, -1 absent
    mutable std::vector<char> fileSite;  // per && and || over samples, for the file
    std::vector<std::unique_ptr<IdPattern>> patterns;  // per ID~ node
    std::vector<char> idText;  // the line's ID, NUL-ended for regexec
};

// Whether a regular expression bcftools takes for ID~ compiles.
bool isIdPattern(const QByteArray &pattern);

#endif // FILTEREXPR_H
