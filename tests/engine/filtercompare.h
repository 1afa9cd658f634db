#ifndef FILTERCOMPARE_H
#define FILTERCOMPARE_H

// Runs a filter case through bcftools and ostrel-split and compares what
// each keeps, sample by sample. Where bcftools 1.16 is known to be wrong,
// knownDifferences tells how and what the case is compared with instead.

#include "filtercases.h"
#include "inputkinds.h"

#include <QSet>
#include <QString>

// A tool refused the case (why), or wrote each file's data lines.
struct FilterOutcome
{
    bool refused = false;
    bool failed = false;  // neither: a crash, another exit code, files left
    QByteArray why;
    FileContents records;
};

struct KnownDifference
{
    const char *name;
    const char *fault;   // what bcftools 1.16 gets wrong
    const char *oracle;  // what the case is compared with instead
};

enum KnownFault {
    TypeIsRef,
    InfoIndexPastLast,
    InfoIndexPastLastReadWhole,
    NoNegation,
    UnequalFormatWidths,
    KnownFaultCount
};
extern const KnownDifference knownDifferences[KnownFaultCount];

// What bcftools says of a case, as its oracle, with the known differences
// that chose it and the lines ("CHROM\tPOS") left out of the comparison.
struct OracleOutcome
{
    FilterOutcome outcome;
    QList<const KnownDifference *> differences;
    QSet<QByteArray> skippedLines;
};

// tag names the case's files in directory, apart from the others'.
FilterOutcome bcftoolsSplit(const QString &directory, const FilterCase &filterCase, const QString &input,
                            const QString &tag);
// Each sample's file made first, then filtered with bcftools view, which
// tests the record it reads, samples and all.
FilterOutcome bcftoolsViewBySample(const QString &directory, const FilterCase &filterCase, const QString &input,
                                   const FilterCohort &cohort, const QString &tag);
OracleOutcome oracleOutcome(const QString &directory, const FilterCase &filterCase, const FilterCohort &cohort,
                            const QString &tag);
FilterOutcome restricted(FilterOutcome outcome, const QSet<QByteArray> &skippedLines);

// Nothing when ostrel-split on kind's input (in directory, as
// writeInputKinds() names it) agrees with the oracle on the plain input;
// else the case, both outcomes and the first difference.
QString compareWithOracle(const QString &directory, const FilterCase &filterCase, const FilterCohort &cohort,
                          const InputKind &kind, const QString &tag = QStringLiteral("0"));

// A small cohort that shows each known difference, and a case as the
// generator would describe it (INFO/ written out).
extern const FilterCohort knownDifferenceCohort;
FilterCase knownDifferenceCase(const QByteArray &option, const QByteArray &expression);

#endif // FILTERCOMPARE_H
