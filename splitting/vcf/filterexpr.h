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
//   ID                      = != "TEXT"
//   INFO/TAG, INFO/TAG[N]   < <= = == != >= > NUMBER, = != "TEXT" or "."
//   FMT/TAG, FMT/TAG[*:N]   as INFO/TAG, per sample (FORMAT/ too)
//   TAG                     INFO/TAG or FMT/TAG, as the header declares it
//   GT                      = != "ref" "alt" "mis" "het" "hom" "HET" "HOM"
//                           "RR" "RA" "AR" "AA" "R" "A"
//   A & B, A | B            both or either in one sample
//   A && B, A || B          both or either, each in any sample
//   !(A)                    not A, for A without sample-level tests
//
// A missing value ("." or an absent tag) makes a comparison false, but !=
// true; a value holding several numbers compares true when one of them does.
// = "." holds when a value is missing, != "." when one is not. As bcftools
// reads them, the missing numbers of an INFO Integer tag of several values
// are the number -2147483648, and = "." holds only when the tag is absent.

#include "genotype.h"

#include <QByteArray>

#include <vector>

class FilterExpression
{
public:
    // The expression, or false with the part it does not take in unsupported.
    static bool parse(const QByteArray &text, FilterExpression &expression, QByteArray &unsupported);

    bool isEmpty() const { return nodes.empty(); }

    // Resolves bare tags and reads the INFO types from the header block; false
    // with the tag when it is declared nowhere (ambiguous false) or as INFO
    // and FORMAT both (ambiguous true).
    bool bindHeader(const QByteArray &header, QByteArray &tag, bool &ambiguous);

    enum class Kind { And, Or, SampleAnd, SampleOr, Not, Qual, NAlt, Type, Filter, Id, Tag, Info, Format, Genotype };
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
        bool missingTest = false;    // compared with "."
        bool integerVector = false;  // INFO Integer, Number other than 1
        double number = 0;
        int index = -1;    // INFO/TAG[N], FMT/TAG[*:N]: N
        int typeMask = 0;  // TYPE: the variant types named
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
