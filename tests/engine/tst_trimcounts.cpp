// -a with --update-info: each file as bcftools view -s SAMPLES -a, then
// +fill-tags -t AF,NS, writes it, on every kind of input: AC as bcftools
// view counts it before it trims, AF and NS of the file's own genotypes and
// ALT alleles, and no AF on a site left without ALT, whatever Number the
// header gives AC and AF.

#include "inputkinds.h"
#include "randomcohorts.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Sites trimmed to some ALTs, to none with alleles called (AF=0 before
// trimming) and without (AF=.), haploid and partial calls; under the
// random cohorts' header.
const QByteArray countedLines =
    "1\t10\tall\tA\tC\t.\t.\tAC=3;AN=8;AF=0.375;NS=4\tGT\t0/1\t1/1\t0/0\t0/0\n"
    "1\t20\tsome\tA\tC,G,T\t.\t.\tNS=3;AF=0.1,0.1,0.2;RC=5,6,7,8;AC=1,1,2\tGT\t0/1\t./.\t0/2\t3/3\n"
    "1\t30\tuncalled\tA\tC\t.\t.\tAF=0.5;TA=x\tGT\t./.\t.\t./.\t./.\n"
    "1\t35\tuncalledtwo\tA\tC,G\t.\t.\tAC=1,1;AF=0.5,0.5\tGT\t./.\t.|.\t./.\t.\n"
    "1\t40\tnobody\tA\tG\t.\t.\tAF=0.1;AN=7\tGT\t0/0\t0|0\t./.\t0\n"
    "1\t50\tmixed\tA\tC,G\t.\t.\tAC=2,1;AN=6;AF=0.4,0.2\tGT\t1\t0/2\t./1\t0\n"
    "1\t60\tnoalt\tA\t.\t.\t.\tAF=0.2;AN=8\tGT\t0/0\t0/0\t.\t0/0\n";

const QByteArray groups = "A\t-\tAB\nB\t-\tAB\nC\t-\tCD\nD\t-\tCD\n";

struct Cohort
{
    QByteArray name;
    QByteArray vcf;
};

// The hand-made cohort and random ones, with AF per ALT or of any number.
QList<Cohort> cohorts()
{
    QList<Cohort> all{{"AF per ALT", randomCohortHeader("A") + countedLines},
                      {"AC and AF of any number",
                       randomCohortHeader(".").replace("ID=AC,Number=A", "ID=AC,Number=.") + countedLines}};
    for (const quint32 seed : {1u, 2u}) {
        for (const char *number : {"A", "."}) {
            CohortShape shape;
            shape.seed = seed;
            shape.afNumber = number;
            const QByteArray af = *number == 'A' ? ", AF per ALT" : ", AF of any number";
            all.append({"random " + QByteArray::number(seed) + af, randomCohort(shape)});
        }
    }
    return all;
}

} // namespace

class TestTrimCounts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void countsTrimmedAsBcftools_data();
    void countsTrimmedAsBcftools();

private:
    QString directoryOf(int cohort) const { return dir.filePath(QString::number(cohort)); }
    QByteArray oracle(const QString &directory, const QByteArray &samples);

    QTemporaryDir dir;
};

void TestTrimCounts::initTestCase()
{
    QVERIFY(dir.isValid());
    for (int cohort = 0; cohort < cohorts().size(); ++cohort) {
        QVERIFY(QDir(dir.path()).mkpath(QString::number(cohort)));
        QCOMPARE(writeInputKinds(directoryOf(cohort), cohorts().at(cohort).vcf), QByteArray());
        writeFile(directoryOf(cohort) + "/groups.tsv", groups);
    }
}

// bcftools view -s SAMPLES -a, then +fill-tags -t AF,NS, over the plain input.
QByteArray TestTrimCounts::oracle(const QString &directory, const QByteArray &samples)
{
    const QByteArray failed = programOutput(
        BCFTOOLS, {"view", "--no-version", "-a", "-s", samples, "-o", "subset.vcf", "cohort.vcf"}, directory);
    if (!failed.isEmpty())
        return failed;
    return programOutput(BCFTOOLS, {"+fill-tags", "--no-version", "subset.vcf", "--", "-t", "AF,NS"}, directory);
}

void TestTrimCounts::countsTrimmedAsBcftools_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<int>("cohort");
    QTest::addColumn<QStringList>("options");

    for (int cohort = 0; cohort < cohorts().size(); ++cohort) {
        const QByteArray name = cohorts().at(cohort).name;
        KindRows(QByteArray(name + ", per sample").constData()) << cohort << QStringList();
        // bcftools fails on a group's texts that some samples miss: groups of the hand-made cohort only.
        if (!name.startsWith("random"))
            KindRows(QByteArray(name + ", per group").constData()) << cohort << QStringList{"-G", "groups.tsv"};
    }
}

// Each file is bcftools' once bcftools has read it (which writes a text
// left with no value as "." when read back, as the oracle's second step
// does).
void TestTrimCounts::countsTrimmedAsBcftools()
{
    QFETCH(InputKind, kind);
    QFETCH(int, cohort);
    QFETCH(QStringList, options);

    const QString directory = directoryOf(cohort);
    const FileContents files = splitAsBcftoolsReads(directory, kind, QStringList{"-a", "--update-info"} + options);
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    QCOMPARE(files.size(), options.isEmpty() ? 4 : 2);
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QByteArray expected = oracle(directory, samplesOnColumnLine(*file).join(',').toUtf8());
        QVERIFY2(expected.startsWith("##fileformat"), expected.constData());
        QCOMPARE(*file, expected);
    }
}

QTEST_GUILESS_MAIN(TestTrimCounts)
#include "tst_trimcounts.moc"
