#ifndef FILTEREXPR_H
#define FILTEREXPR_H

// The expressions of -i and -e, a subset of bcftools' filter language,
// applied to each file as bcftools +split applies them: a sample-level test
// (GT, FMT/TAG) holds for a file when it holds for one of its samples.
//
//   QUAL, N_ALT             < <= = == != >= > NUMBER
//   FILTER                  = != ~ !~ "NAME[;NAME...]" ("." no filter)
//   ID                      = != "TEXT"
//   INFO/TAG                < <= = == != >= > NUMBER, = != "TEXT"
//   FMT/TAG, FMT/TAG[*:N]   as INFO/TAG, per sample (FORMAT/ too)
//   GT                      = != "ref" "alt" "mis" "het" "hom" "HET" "HOM"
//                           "RR" "RA" "AR" "AA" "R" "A"
//   A & B, A | B            both or either in one sample
//   A && B, A || B          both or either, each in any sample
//   !(A)                    not A, for A without sample-level tests
//
// A missing value ("." or an absent tag) makes a comparison false, but !=
// true; a value holding several numbers compares true when one of them does.

#include "samplefields.h"

#include <QByteArray>

#include <vector>

class FilterExpression
{
public:
    // The expression, or false with the part it does not take in unsupported.
    static bool parse(const QByteArray &text, FilterExpression &expression, QByteArray &unsupported);

    bool isEmpty() const { return nodes.empty(); }

    enum class Kind { And, Or, SampleAnd, SampleOr, Not, Qual, NAlt, Filter, Id, Info, Format, Genotype };
    enum class Op { Lt, Le, Eq, Ne, Ge, Gt, Match, NoMatch };

    struct Node
    {
        Kind kind = Kind::Qual;
        int left = -1;  // operands of And ... Not
        int right = -1;
        bool sampleLevel = false;  // a GT or FMT/TAG test below
        Op op = Op::Eq;
        QByteArray tag;   // INFO/FMT; the GT class; FILTER's names, ';'-separated
        QByteArray text;  // a quoted value
        bool numeric = false;
        double number = 0;
        int index = -1;  // FMT/TAG[*:N]: N
    };

    std::vector<Node> nodes;
    int root = -1;
};

// Evaluates an expression line by line and file by file, one per thread:
// startLine() tests what the line says for all samples, keeps() each file.
class FilterEvaluator
{
public:
    explicit FilterEvaluator(const FilterExpression &expression);

    // The line up to the end of its FORMAT column.
    void startLine(const char *line, const char *formatEnd);
    // Whether the expression holds for the file of these sample fields.
    using Field = SampleField;
    bool holds(const Field *fields, const int *columns, const int *columnsEnd) const;

private:
    bool site(int node, const Field *fields, const int *columns, const int *columnsEnd) const;
    bool sample(int node, const Field &field) const;

    const FilterExpression &expression;
    std::vector<char> siteValue;  // per node, for the line
    std::vector<int> subfield;    // per FMT/GT node: its place in FORMAT, -1 absent
};

#endif // FILTEREXPR_H
