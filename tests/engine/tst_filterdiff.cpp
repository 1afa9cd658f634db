// -i/-e against bcftools +split -i/-e on seeded cohorts and expressions:
// both refuse (bcftools exits with an error; ostrel-split exits with 2 and
// creates nothing) or both write the same records for each sample. Where
// bcftools 1.16 is known to be wrong, the table knownDifferences says so
// and what the case is compared with instead.
//
// FILTERDIFF_SEED and FILTERDIFF_COHORTS (20 cases each) set the run, for
// longer runs by hand; a mismatch prints the seed, the expression, the input
// and the first differing record, and the command that runs it again.

#include "filtercompare.h"
#include "inputkinds.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int casesPerCohort = 20;
// Of the cohorts, every this-many-th runs over every kind of input too.
constexpr int kindSampleEvery = 10;
constexpr int kindCasesPerCohort = 8;

uint64_t baseSeed()
{
    bool ok = false;
    const qulonglong seed = qEnvironmentVariable("FILTERDIFF_SEED").toULongLong(&ok);
    return ok ? seed : 20270104;
}

int cohortCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("FILTERDIFF_COHORTS", &ok);
    return ok && count > 0 ? count : 150;
}

uint64_t cohortSeed(int cohort)
{
    return baseSeed() + 2 * uint64_t(cohort);
}

uint64_t casesSeed(int cohort)
{
    return cohortSeed(cohort) + 1;
}

// Runs each case on each kind of input on threads of the test's own (whose
// hand-overs ThreadSanitizer sees, unlike a Qt pool's), each in files of its
// own; what differed, in order.
QStringList mismatchesOn(const QString &directory, const FilterCohort &cohort, const QList<FilterCase> &cases,
                         const QList<InputKind> &kinds)
{
    QList<QString> results(cases.size() * kinds.size());
    std::atomic<qsizetype> next{0};
    const auto compareNext = [&] {
        for (qsizetype i = next++; i < results.size(); i = next++)
            results[i] = compareWithOracle(directory, cases[i % cases.size()], cohort, kinds[i / cases.size()],
                                           QString::number(i));
    };
    std::vector<std::thread> threads(std::max(1, QThread::idealThreadCount()));
    for (std::thread &thread : threads)
        thread = std::thread(compareNext);
    for (std::thread &thread : threads)
        thread.join();
    QStringList mismatches;
    for (const QString &result : results) {
        if (!result.isEmpty())
            mismatches.append(result);
    }
    return mismatches;
}

// How many mismatches there were, the first few (all with
// FILTERDIFF_VERBOSE) and the input.
QString report(int cohort, const FilterCohort &generated, const QStringList &mismatches)
{
    QString text = QStringLiteral("cohort %1 (seed %2, cases seed %3): %4 of the cases differ; again with "
                                  "FILTERDIFF_SEED=%5 FILTERDIFF_COHORTS=%6 FILTERDIFF_VERBOSE=1 "
                                  "tst_filterdiff '%7:cohort %1'\n")
                       .arg(cohort)
                       .arg(cohortSeed(cohort))
                       .arg(casesSeed(cohort))
                       .arg(mismatches.size())
                       .arg(baseSeed())
                       .arg(cohort + 1)
                       .arg(QString::fromLatin1(QTest::currentTestFunction()));
    text += mismatches.mid(0, qEnvironmentVariableIsSet("FILTERDIFF_VERBOSE") ? -1 : 4).join('\n');
    return text + "\ninput:\n" + QString::fromUtf8(linesWithout(generated.vcf, "##"));
}

} // namespace

class TestFilterDiff : public QObject
{
    Q_OBJECT

private slots:
    void knownDifferencesStillThere_data();
    void knownDifferencesStillThere();
    void generatedAsBcftools_data();
    void generatedAsBcftools();
    void generatedOnEveryInputKind_data();
    void generatedOnEveryInputKind();
    void viewOracleAsSplit_data();
    void viewOracleAsSplit();
};

void TestFilterDiff::knownDifferencesStillThere_data()
{
    QTest::addColumn<QByteArray>("option");
    QTest::addColumn<QByteArray>("expression");

    for (const char *option : {"-i", "-e"}) {
        for (const char *expression : {"TYPE=\"snp\"", "TYPE!=\"ref\" & GT=\"alt\"", "INFO/AC[2]>0", "INFO/AC[3]>0",
                                       "FMT/AD!=5", "FMT/AD=\".\"", "!(QUAL>25)"})
            QTest::addRow("%s %s", option, expression) << QByteArray(option) << QByteArray(expression);
    }
}

// Each known fault of bcftools +split still shows on a small cohort, where
// its oracle keeps what ostrel-split keeps. (InfoIndexPastLastReadWhole is
// InfoIndexPastLast's fault.)
void TestFilterDiff::knownDifferencesStillThere()
{
    QFETCH(QByteArray, option);
    QFETCH(QByteArray, expression);

    const FilterCase filterCase = knownDifferenceCase(option, expression);
    QTemporaryDir dir;
    writeFile(dir.filePath("cohort.vcf"), knownDifferenceCohort.vcf);
    const FilterOutcome split = bcftoolsSplit(dir.path(), filterCase, "cohort.vcf", "split");
    const OracleOutcome oracle = oracleOutcome(dir.path(), filterCase, knownDifferenceCohort, "oracle");
    QVERIFY2(!oracle.differences.isEmpty(), "the case meets no known difference");
    QVERIFY2(!oracle.outcome.refused, oracle.outcome.why.constData());
    const bool refusesNegation = oracle.differences.contains(&knownDifferences[NoNegation]);
    QVERIFY2(split.refused == refusesNegation, split.why.constData());
    if (!refusesNegation) {
        QVERIFY2(oracle.outcome.records != restricted(split, oracle.skippedLines).records,
                 "bcftools +split keeps what its oracle keeps: the fault is mended");
    }
    const QString mismatch = compareWithOracle(dir.path(), filterCase, knownDifferenceCohort, inputKinds().first());
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestFilterDiff::generatedAsBcftools_data()
{
    QTest::addColumn<int>("cohort");

    for (int cohort = 0; cohort < cohortCount(); ++cohort)
        QTest::addRow("cohort %d", cohort) << cohort;
}

// Each generated case keeps what bcftools keeps, or both refuse it.
void TestFilterDiff::generatedAsBcftools()
{
    QFETCH(int, cohort);

    const FilterCohort generated = generateCohort(cohortSeed(cohort));
    QTemporaryDir dir;
    writeFile(dir.filePath("cohort.vcf"), generated.vcf);
    const QStringList mismatches = mismatchesOn(dir.path(), generated, generateCases(casesSeed(cohort), casesPerCohort),
                                                {inputKinds().first()});
    if (!mismatches.isEmpty())
        qWarning().noquote() << report(cohort, generated, mismatches);
    QVERIFY2(mismatches.isEmpty(), "cases differ, as told above");
}

void TestFilterDiff::generatedOnEveryInputKind_data()
{
    QTest::addColumn<int>("cohort");

    for (int cohort = 0; cohort < cohortCount(); cohort += kindSampleEvery)
        QTest::addRow("cohort %d", cohort) << cohort;
}

// A sample of the cases, over gzip, BGZF with and without an index, BCF and
// a pipe, keeps what bcftools keeps of the plain file.
void TestFilterDiff::generatedOnEveryInputKind()
{
    QFETCH(int, cohort);

    const FilterCohort generated = generateCohort(cohortSeed(cohort));
    QTemporaryDir dir;
    const QByteArray failed = writeInputKinds(dir.path(), generated.vcf);
    QVERIFY2(failed.isEmpty(), failed.constData());
    const QStringList mismatches = mismatchesOn(dir.path(), generated,
                                                generateCases(casesSeed(cohort), kindCasesPerCohort), inputKinds());
    if (!mismatches.isEmpty())
        qWarning().noquote() << report(cohort, generated, mismatches);
    QVERIFY2(mismatches.isEmpty(), "cases differ, as told above");
}

void TestFilterDiff::viewOracleAsSplit_data()
{
    generatedOnEveryInputKind_data();
}

// Where no known difference meets a case, bcftools view on each sample's
// file keeps what bcftools +split keeps: the oracle of TYPE and of FORMAT
// vectors of unequal width reads the rest as +split does.
void TestFilterDiff::viewOracleAsSplit()
{
    QFETCH(int, cohort);

    const FilterCohort generated = generateCohort(cohortSeed(cohort));
    QTemporaryDir dir;
    writeFile(dir.filePath("cohort.vcf"), generated.vcf);
    int compared = 0;
    int drawn = 0;
    for (const FilterCase &filterCase : generateCases(casesSeed(cohort), casesPerCohort)) {
        // A folder of its own for each case: bcftools writes into one that is there.
        const QString tag = QString::number(drawn++);
        const OracleOutcome oracle = oracleOutcome(dir.path(), filterCase, generated, tag);
        if (!oracle.differences.isEmpty() || filterCase.beyondGrammar)
            continue;
        ++compared;
        const FilterOutcome &split = oracle.outcome;
        const FilterOutcome view = bcftoolsViewBySample(dir.path(), filterCase, "cohort.vcf", generated, tag);
        const QByteArray context = filterCase.option + " '" + filterCase.expression + "' -S " + filterCase.samples.join(',')
            + ": " + split.why + view.why;
        QVERIFY2(view.refused == split.refused, context.constData());
        QVERIFY2(view.records == split.records, context.constData());
    }
    QVERIFY(compared > 0);
}

QTEST_GUILESS_MAIN(TestFilterDiff)
#include "tst_filterdiff.moc"
