// --force-samples: names the input lacks are left out and told, as bcftools
// view --force-samples leaves them out; bcftools 1.16 tells which samples
// stay, for -s, ^ lists, -S lines and -G files, on every kind of input and
// over generated lists.

#include "inputkinds.h"
#include "splittesting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray cohort =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=1,length=1000>\n"
    "##INFO=<ID=AC,Number=A,Type=Integer,Description=\"Count\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tNA1\tNA2\tNA3\tNA4\n"
    "1\t100\t.\tA\tC\t50\tPASS\tAC=3\tGT\t0/1\t0/0\t1/1\t./.\n"
    "1\t200\t.\tG\tT\t40\tPASS\tAC=2\tGT\t0/0\t0/1\t0|1\t0/0\n";

const QList<QByteArray> inputSamples{"NA1", "NA2", "NA3", "NA4"};

// The names of a list the input lacks, once each, in the list's order.
QList<QByteArray> unknownIn(const QList<QByteArray> &names)
{
    QList<QByteArray> unknown;
    for (const QByteArray &name : names) {
        if (!inputSamples.contains(name) && !unknown.contains(name))
            unknown.append(name);
    }
    return unknown;
}

// The note a run gives of them: a name with spaces at an end in quotes,
// ten names at most.
QString noteOf(const QList<QByteArray> &unknown)
{
    QStringList shown;
    for (const QByteArray &name : unknown.mid(0, 10))
        shown.append(name.trimmed() == name ? QString::fromUtf8(name) : '"' + QString::fromUtf8(name) + '"');
    QString listed = shown.join(", ");
    if (unknown.size() > 10)
        listed += QStringLiteral(" and %1 more").arg(unknown.size() - 10);
    return QStringLiteral("Note: no %1 %2 in the input; left out").arg(unknown.size() == 1 ? "sample" : "samples", listed);
}

// The samples bcftools view --force-samples -s LIST keeps, on its column line.
QStringList bcftoolsKeeps(const QString &directory, const QByteArray &list)
{
    const QByteArray header = programOutput(
        BCFTOOLS, {"view", "--no-version", "-h", "--force-samples", "-s", QString::fromUtf8(list), "cohort.vcf"}, directory);
    return header.startsWith("failed") ? QStringList{QString::fromUtf8(header)} : samplesOnColumnLine(header);
}

struct Run
{
    QByteArray failed;  // "failed: " and stderr, or empty
    QStringList fileNames;           // in the order written
    QList<QStringList> fileSamples;  // each file's, as its column line names them
    QStringList warnings;
};

Run forcedRun(const QString &directory, const InputKind &kind, const QStringList &options)
{
    QDir(directory + "/out").removeRecursively();
    const QByteArray out =
        splitOutputOn(directory, kind, QStringList{"-q", "-Ov", "-o", "out", "--json", "--force-samples"} + options);
    Run run;
    if (out.startsWith("failed")) {
        run.failed = out;
        return run;
    }
    const QJsonObject outcome = QJsonDocument::fromJson(out).object();
    for (const QJsonValue file : outcome.value("files").toArray()) {
        run.fileNames.append(file.toObject().value("name").toString());
        run.fileSamples.append(file.toObject().value("samples").toVariant().toStringList());
    }
    run.warnings = outcome.value("warnings").toVariant().toStringList();
    return run;
}

// One file per sample bcftools keeps.
QList<QStringList> oneFileEach(QStringList samples)
{
    samples.sort();
    QList<QStringList> files;
    for (const QString &sample : samples)
        files.append({sample});
    return files;
}

QList<QStringList> sortedFiles(QList<QStringList> files)
{
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

class TestForceSamples : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keepsWhatBcftoolsKeeps_data();
    void keepsWhatBcftoolsKeeps();
    void keepsWhatBcftoolsKeepsOfGeneratedLists();
    void setsAndGroupsLoseTheirUnknownSamples_data();
    void setsAndGroupsLoseTheirUnknownSamples();
    void refusesWhenNoneIsLeft_data();
    void refusesWhenNoneIsLeft();

private:
    QTemporaryDir dir;
};

void TestForceSamples::initTestCase()
{
    QVERIFY(dir.isValid());
    const QByteArray failed = writeInputKinds(dir.path(), cohort);
    QVERIFY2(failed.isEmpty(), failed.constData());
}

void TestForceSamples::keepsWhatBcftoolsKeeps_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QByteArray>("list");

    KindRows("one unknown among known") << QByteArray("NA1,nobody,NA3");
    KindRows("unknown ones first, twice") << QByteArray("X1,X2,X1,NA4");
    KindRows("^ with an unknown") << QByteArray("^NA2,nobody");
    KindRows("^ of unknown ones only") << QByteArray("^X1,X2");
    KindRows("names near the input's") << QByteArray("NA01,NA2, NA3");
    KindRows("twelve unknown ones") << QByteArray("u1,u2,u3,u4,u5,u6,NA3,u7,u8,u9,u10,u11,u12");
}

// The files are bcftools' samples, one each, and the note names the
// unknown ones in the order given.
void TestForceSamples::keepsWhatBcftoolsKeeps()
{
    QFETCH(InputKind, kind);
    QFETCH(QByteArray, list);

    const Run run = forcedRun(dir.path(), kind, {"-s", QString::fromUtf8(list)});
    QVERIFY2(run.failed.isEmpty(), run.failed.constData());
    QCOMPARE(sortedFiles(run.fileSamples), oneFileEach(bcftoolsKeeps(dir.path(), list)));
    bool exclude = false;
    QCOMPARE(run.warnings, QStringList{noteOf(unknownIn(parseSampleList(list, exclude)))});
}

// Seeded lists of known and unknown names, with and without ^.
void TestForceSamples::keepsWhatBcftoolsKeepsOfGeneratedLists()
{
    QRandomGenerator random(20270104);
    const QList<QByteArray> unknownPool{"X", "Y", "na1", "NA5", "NA1 "};
    for (int round = 0; round < 24; ++round) {
        QList<QByteArray> names;
        const int count = 1 + int(random.bounded(4));
        while (names.size() < count) {
            const bool known = random.bounded(2) == 0;
            const QByteArray name = known ? inputSamples.at(int(random.bounded(inputSamples.size())))
                                          : unknownPool.at(int(random.bounded(unknownPool.size())));
            // bcftools refuses a known sample twice.
            if (!known || !names.contains(name))
                names.append(name);
        }
        const QByteArray list = (random.bounded(3) == 0 ? "^" : "") + names.join(',');
        const InputKind &kind = inputKinds().at(round % inputKinds().size());
        const QStringList kept = bcftoolsKeeps(dir.path(), list);
        const Run run = forcedRun(dir.path(), kind, {"-s", QString::fromUtf8(list)});
        const QList<QByteArray> unknown = unknownIn(names);
        const QByteArray row = list + " on " + kind.name;
        if (kept.isEmpty()) {
            QVERIFY2(run.failed.contains("No samples chosen"), row.constData());
            continue;
        }
        QVERIFY2(run.failed.isEmpty(), (row + ": " + run.failed).constData());
        QVERIFY2(sortedFiles(run.fileSamples) == oneFileEach(kept), row.constData());
        QVERIFY2(run.warnings == (unknown.isEmpty() ? QStringList() : QStringList{noteOf(unknown)}), row.constData());
    }
}

void TestForceSamples::setsAndGroupsLoseTheirUnknownSamples_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QByteArray>("option");
    QTest::addColumn<QByteArray>("file");

    KindRows("-S") << QByteArray("-S") << QByteArray("X,NA3\nNA1,Y,NA2\nZ\nNA4\t-\tlast\n");
    KindRows("-G") << QByteArray("-G") << QByteArray("NA1\t-\tg1\nX\t-\tg1,g2\nY\t-\tg3\nNA3\tthree\tg2\n");
}

// bcftools +split leaves the unknown samples out of -S and -G as
// --force-samples does: the same files, named after their first known
// sample, a -G file under its samples' new names; a -S line holds what
// bcftools view --force-samples -s keeps of it (+split 1.16 writes such a
// line's column names out of place).
void TestForceSamples::setsAndGroupsLoseTheirUnknownSamples()
{
    QFETCH(InputKind, kind);
    QFETCH(QByteArray, option);
    QFETCH(QByteArray, file);

    writeFile(dir.filePath("chosen.txt"), file);
    const Run run = forcedRun(dir.path(), kind, {QString::fromUtf8(option), "chosen.txt"});
    QVERIFY2(run.failed.isEmpty(), run.failed.constData());
    QDir(dir.filePath("oracle")).removeRecursively();
    QCOMPARE(programOutput(BCFTOOLS, {"+split", "-o", "oracle", QString::fromUtf8(option), "chosen.txt", "cohort.vcf"},
                           dir.path()),
             QByteArray());
    const FileContents theirs = readDirectory(dir.filePath("oracle"));
    QCOMPARE(run.fileNames.size(), theirs.size());
    QList<QByteArray> names;
    QList<QStringList> lines;
    for (const QByteArray &line : file.trimmed().split('\n')) {
        const QByteArray samples = line.split('\t').first();
        names += samples.split(',');
        if (const QStringList kept = bcftoolsKeeps(dir.path(), samples); !kept.isEmpty())
            lines.append(kept);
    }
    for (qsizetype i = 0; i < run.fileNames.size(); ++i) {
        const QByteArray name = run.fileNames.at(i).toUtf8();
        QVERIFY2(theirs.contains(name), name.constData());
        if (option == "-S")
            QCOMPARE(run.fileSamples.at(i), lines.at(i));
        else
            QCOMPARE(run.fileSamples.at(i), samplesOnColumnLine(theirs.value(name)));
    }
    QCOMPARE(run.warnings, QStringList{noteOf(unknownIn(names))});
}

void TestForceSamples::refusesWhenNoneIsLeft_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("said");

    KindRows("-s of unknown ones") << QStringList{"-s", "X,Y"}
                                   << QByteArray("Note: no samples X, Y in the input; left out\nNo samples chosen\n");
    KindRows("^ of all, and an unknown one") << QStringList{"-s", "^NA1,NA2,NA3,NA4,X"}
                                             << QByteArray("Note: no sample X in the input; left out\nNo samples chosen\n");
}

// No sample left fails the run as without the option, after the note of
// the names left out; nothing is created.
void TestForceSamples::refusesWhenNoneIsLeft()
{
    QFETCH(InputKind, kind);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, said);

    QDir(dir.filePath("out")).removeRecursively();
    const QByteArray out = splitOutputOn(dir.path(), kind, QStringList{"-q", "-o", "out", "--force-samples"} + options);
    QCOMPARE(out, "failed: " + said);
    QVERIFY(!QFileInfo::exists(dir.filePath("out")));
    QCOMPARE(bcftoolsKeeps(dir.path(), options.last().toUtf8()), QStringList());
    const QByteArray unforced = splitOutputOn(dir.path(), kind, QStringList{"-q", "-o", "out"} + options);
    QVERIFY2(unforced.startsWith("failed: Sample not found: X"), unforced.constData());
}

QTEST_GUILESS_MAIN(TestForceSamples)
#include "tst_forcesamples.moc"
