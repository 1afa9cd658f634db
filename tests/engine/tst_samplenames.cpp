// An input's sample names as the window asks for them, from the header
// alone: the names bcftools lists, on every kind of input, and why not, in
// the words the window shows.

#include "inputkinds.h"
#include "splitplan.h"
#include "splittexts.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Odd names: a space, a character of UTF-8 beyond ASCII.
const QByteArray cohort =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=1,length=1000>\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tNA 01\tB\xc3\xa9\tC\n"
    "1\t100\ta\tA\tG\t.\t.\t.\tGT\t0/1\t0/0\t1/1\n"
    "1\t200\tb\tC\tT\t.\t.\t.\tGT\t0/0\t0/1\t./.\n";

// Asks to stop from the first question on, or never.
class StopAnswer final : public SplitObserver
{
public:
    explicit StopAnswer(bool stop) : stop(stop) {}
    bool stopRequested() override { return stop; }

private:
    const bool stop;
};

SampleNamesOutcome readNames(const QString &path, bool stop = false)
{
    StopAnswer observer(stop);
    return readSampleNames(QFile::encodeName(path), observer);
}

// The names read through a named pipe that a thread of its own fills with
// the file at source, then holds open until the names are read.
SampleNamesOutcome readThroughPipe(const QString &fifo, const QString &source, bool stop)
{
    if (mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        return SampleNamesOutcome();
    std::atomic<bool> read{false};
    std::thread feeder([&] {
        QFile pipe(fifo);
        QFile file(source);
        if (!pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !file.open(QIODevice::ReadOnly))
            return;
        if (!stop)
            pipe.write(file.readAll());
        while (!read)
            std::this_thread::yield();
    });
    const SampleNamesOutcome outcome = readNames(fifo, stop);
    read = true;
    feeder.join();
    return outcome;
}

QByteArrayList bcftoolsSamples(const QString &directory, const QString &file)
{
    QByteArray listed = programOutput(BCFTOOLS, {"query", "-l", file}, directory);
    listed.chop(1);  // the last name's LF
    return listed.split('\n');
}

} // namespace

class TestSampleNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsAsBcftoolsLists_data();
    void readsAsBcftoolsLists();
    void tellsWhyNot_data();
    void tellsWhyNot();
    void stopsWaitingForAPipe();

private:
    QTemporaryDir dir;
};

void TestSampleNames::initTestCase()
{
    QVERIFY(dir.isValid());
    QCOMPARE(writeInputKinds(dir.path(), cohort), QByteArray());
}

void TestSampleNames::readsAsBcftoolsLists_data()
{
    QTest::addColumn<InputKind>("kind");
    KindRows("names");
}

void TestSampleNames::readsAsBcftoolsLists()
{
    QFETCH(InputKind, kind);
    const QString file = dir.filePath(kind.file);
    const SampleNamesOutcome outcome =
        kind.pipe ? readThroughPipe(dir.filePath("in.fifo"), file, false) : readNames(file);
    QDir(dir.path()).remove("in.fifo");

    QCOMPARE(outcome.failure.kind, Failure::Kind::None);
    QVERIFY(!outcome.stopped);
    QCOMPARE(outcome.names, bcftoolsSamples(dir.path(), kind.file));
    QCOMPARE(outcome.names.value(1), QByteArray("B\xc3\xa9"));
}

void TestSampleNames::tellsWhyNot_data()
{
    QTest::addColumn<QByteArray>("content");  // of the file; null: no file
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    const QByteArray columns = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO";
    const QByteArray head = cohort.left(cohort.indexOf("1\t100"));
    const QString notRead = QStringLiteral("The samples could not be read: ");
    const QString noColumnLine = QStringLiteral("The input has no column line (#CHROM ...), so no samples to choose.");
    const QString truncated = QStringLiteral("the compressed data ends too early (the file is truncated)");
    const int none = int(Failure::Kind::None);
    QTest::newRow("no file") << QByteArray() << QByteArrayList() << int(Failure::Kind::OpenInput)
                             << notRead + QString::fromLocal8Bit(std::strerror(ENOENT));
    // As a run takes it: a header line without its # (which the run's
    // index check then tells).
    QTest::newRow("a line without # before the column line")
        << QByteArray("##fileformat=VCFv4.2\n1\t100\ta\tA\tG\t.\t.\t.\tGT\t0/1\n" + columns + "\tFORMAT\tA\tB\n")
        << QByteArrayList{"A", "B"} << none << QString();
    QTest::newRow("the header ends") << QByteArray("##fileformat=VCFv4.2\n") << QByteArrayList()
                                     << int(Failure::Kind::NoColumnLine) << noColumnLine;
    QTest::newRow("empty") << QByteArray("") << QByteArrayList() << int(Failure::Kind::NoColumnLine) << noColumnLine;
    // The gzip stream cut inside the header: the read fault's own words.
    QTest::newRow("gzip cut short") << gzipped(cohort).left(40) << QByteArrayList() << int(Failure::Kind::ReadInput)
                                    << notRead + truncated;
    QTest::newRow("gzip corrupt") << gzipped(head).left(10) + QByteArray(60, 'x') << QByteArrayList()
                                  << int(Failure::Kind::ReadInput) << notRead + "the compressed data is corrupt";
    QFile bcf(dir.filePath("cohort.bcf"));
    QVERIFY(bcf.open(QIODevice::ReadOnly));
    QTest::newRow("BCF cut short") << bcf.read(60) << QByteArrayList() << int(Failure::Kind::ReadInput)
                                   << notRead + truncated;
    // Names are shown even where a run would refuse the input.
    QTest::newRow("one sample") << QByteArray(columns + "\tFORMAT\tA\n") << QByteArrayList{"A"} << none << QString();
    QTest::newRow("no samples") << QByteArray(columns + "\n") << QByteArrayList() << none << QString();
}

void TestSampleNames::tellsWhyNot()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArrayList, names);
    QFETCH(int, kind);
    QFETCH(QString, text);

    QTemporaryDir here;
    const QString path = here.filePath("in.vcf");
    if (!content.isNull())
        writeFile(path, content);
    const SampleNamesOutcome outcome = readNames(path);

    QCOMPARE(int(outcome.failure.kind), kind);
    QCOMPARE(outcome.names, names);
    QVERIFY(!outcome.stopped);
    if (outcome.failure) {
        QCOMPARE(outcome.failure.path, QFile::encodeName(path));
        QCOMPARE(sampleNamesFailureText(outcome.failure), text);
    }
}

// A pipe that holds nothing yet: the read ends at the stop, with no failure.
void TestSampleNames::stopsWaitingForAPipe()
{
    QTemporaryDir here;
    const SampleNamesOutcome outcome = readThroughPipe(here.filePath("in.fifo"), dir.filePath("cohort.vcf"), true);
    QVERIFY(outcome.stopped);
    QCOMPARE(outcome.failure.kind, Failure::Kind::None);
    QCOMPARE(outcome.names, QByteArrayList());
}

QTEST_GUILESS_MAIN(TestSampleNames)
#include "tst_samplenames.moc"
