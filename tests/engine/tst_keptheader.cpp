// -k against the input's header, over every kind of input: a list that
// keeps no FORMAT tag the header defines is refused before anything is
// created; tags the header lacks beside tags it has keep what they name of
// the header, and the run says which were not there.

#include "inputkinds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray cohort = "##fileformat=VCFv4.2\n"
                          "##contig=<ID=1,length=1000>\n"
                          "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
                          "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                          "##FORMAT=<ID=GQ,Number=1,Type=Integer,Description=\"Quality\">\n"
                          "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\n"
                          "1\t10\t.\tA\tG\t50\tPASS\tDP=10\tGT:GQ\t0/1:30\t1/1:20\n"
                          "1\t20\t.\tC\tT\t50\tPASS\tDP=4\tGT:GQ\t0/0:5\t./.:.\n";

} // namespace

class TestKeptHeader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void absentTagsNoted_data();
    void absentTagsNoted();
    void noFormatTagRefused_data();
    void noFormatTagRefused();

private:
    QTemporaryDir dir;
};

void TestKeptHeader::initTestCase()
{
    QCOMPARE(writeInputKinds(dir.path(), cohort), QByteArray());
}

void TestKeptHeader::absentTagsNoted_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("present");  // the same list without the absent tags
    QTest::addColumn<QString>("note");

    KindRows("INFO/NOPE,FMT/GT") << "INFO/NOPE,FMT/GT" << "FMT/GT"
                                 << "Note: -k names tags the header does not define: INFO/NOPE";
    KindRows("INFO/DP,FMT/GT,GQQ,PL") << "INFO/DP,FMT/GT,GQQ,PL" << "INFO/DP,FMT/GT"
                                      << "Note: -k names tags the header does not define: FMT/GQQ, FMT/PL";
}

// The files are those of the tags the header has; stderr and --json's
// warnings name the others.
void TestKeptHeader::absentTagsNoted()
{
    QFETCH(InputKind, kind);
    QFETCH(QString, list);
    QFETCH(QString, present);
    QFETCH(QString, note);

    const FileContents expected = splitInputKind(dir.path(), kind, {"-k", present});
    QVERIFY2(!expected.contains("failed"), expected.value("failed").constData());
    const FileContents files = splitInputKind(dir.path(), kind, {"-k", list});
    QCOMPARE(files, expected);
    const SplitEnd run = splitEndOn(dir.path(), kind, {"--json", "-q", "-o", "json", "-k", list});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, note.toUtf8() + '\n');
    const QJsonObject json = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(json.value("warnings").toArray(), QJsonArray{note});
    QDir(dir.filePath("json")).removeRecursively();
}

void TestKeptHeader::noFormatTagRefused_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("message");

    KindRows("FMT/GQQ") << "FMT/GQQ" << QByteArray("-k FMT/GQQ keeps no FORMAT tag the header defines (nearest: FMT/GQ)");
    KindRows("INFO/DP,FMT/XY") << "INFO/DP,FMT/XY"
                               << QByteArray("-k INFO/DP,FMT/XY keeps no FORMAT tag the header defines");
}

// Refused with exit status 2 by the run and its plan alike; nothing is made.
void TestKeptHeader::noFormatTagRefused()
{
    QFETCH(InputKind, kind);
    QFETCH(QString, list);
    QFETCH(QByteArray, message);

    const SplitEnd run = splitEndOn(dir.path(), kind, {"-o", "refused", "-k", list});
    QCOMPARE(run.err, message + '\n');
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!QFile::exists(dir.filePath("refused")));
    const SplitEnd plan = splitEndOn(dir.path(), kind, {"--plan", "-o", "refused", "-k", list});
    QCOMPARE(plan.err, run.err);
    QCOMPARE(plan.exitCode, 2);
    QVERIFY(!QFile::exists(dir.filePath("refused")));
}

QTEST_GUILESS_MAIN(TestKeptHeader)
#include "tst_keptheader.moc"
