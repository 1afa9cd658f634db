#include "linereader.h"
#include "memoryfilesystem.h"
#include "inputopener.h"
#include "splittesting.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int sampleCount = 3;
const QStringList samples{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

} // namespace

// Progress tells what is written, not what is read ahead of it, and reaches
// the whole only when the files are complete and indexed.
class TestProgress : public QObject
{
    Q_OBJECT

private slots:
    void readerTellsLinesHandedOut_data();
    void readerTellsLinesHandedOut();
    void wholeOnlyAtTheEnd_data();
    void wholeOnlyAtTheEnd();
};

void TestProgress::readerTellsLinesHandedOut_data()
{
    QTest::addColumn<bool>("compressed");

    QTest::newRow("plain: a 4 MiB chunk read ahead") << false;
    QTest::newRow("gzip: 6 MiB decompressed ahead on a thread") << true;
}

// About 8 MB of text: what is read ahead is most of the file.
void TestProgress::readerTellsLinesHandedOut()
{
    QFETCH(bool, compressed);

    const QByteArray text = makeVcf(samples, 120000);
    MemoryFileSystem fileSystem;
    fileSystem.files.insert("/mem/in.vcf", compressed ? gzipped(text) : text);
    int error = 0;
    GzipReading reading;
    reading.threadFrom = 0;
    LineReader input(openSource(fileSystem, "/mem/in.vcf", StopCheck(), error, reading));
    QCOMPARE(error, 0);
    const qint64 size = input.fileSize();

    qint64 handedOut = 0;
    qint64 before = 0;
    double furthest = 0;
    const char *lines;
    size_t length;
    while (input.nextLines(lines, length)) {
        handedOut += qint64(length);
        const qint64 told = input.bytesRead();
        QVERIFY(told >= before);
        before = told;
        const double ahead = double(told) / double(size) - double(handedOut) / double(text.size());
        furthest = std::max(furthest, ahead);
        if (!compressed)
            QCOMPARE(told, handedOut);
    }
    QCOMPARE(handedOut, qint64(text.size()));
    QCOMPARE(input.bytesRead(), size);
    // A share of the file is a like share of its text, give or take what
    // one compressed stretch packs better than another.
    QVERIFY2(furthest < 0.05, qPrintable(QString::number(furthest)));
}

void TestProgress::wholeOnlyAtTheEnd_data()
{
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<int>("maxOpenSamples");

    QTest::newRow("plain files, one pass") << false << 0;
    QTest::newRow("plain files, a pass per sample") << false << 1;
    QTest::newRow("indexed files, one pass") << true << 0;
    QTest::newRow("indexed files, a pass per sample") << true << 1;
}

// Each report rises; the whole comes last, when every file holds all its
// lines and has its index; short of it, no index is there yet.
void TestProgress::wholeOnlyAtTheEnd()
{
    QFETCH(bool, indexed);
    QFETCH(int, maxOpenSamples);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString input = directory.filePath(QStringLiteral("in.vcf"));
    const int lineCount = 20000;
    writeFile(input, makeVcf(samples, lineCount));
    const QDir folder(input + QStringLiteral("_samples"));
    const QString suffix = indexed ? QStringLiteral(".vcf.gz") : QStringLiteral(".vcf");
    const auto indexCount = [&] { return folder.entryList({QStringLiteral("*.tbi")}, QDir::Files).size(); };
    const auto completeFiles = [&] {
        int complete = 0;
        for (const QString &sample : samples) {
            const QByteArray path = QFile::encodeName(folder.filePath(sample + suffix));
            QFile file(QFile::decodeName(path));
            const QByteArray text = indexed ? readBgzfFile(path) : (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
            complete += text.count('\n') == 3 + lineCount ? 1 : 0;
        }
        return complete;
    };

    QList<qint64> done;
    QList<int> indexesAt;
    int completeAtWhole = -1;
    MessageObserver observer;
    observer.onMessage = [](const QString &) {};
    observer.onProgress = [&](qint64 bytesDone, qint64 bytesTotal) {
        done.append(bytesDone);
        indexesAt.append(int(indexCount()));
        if (bytesDone == bytesTotal)
            completeAtWhole = completeFiles();
    };
    SplitRequest request;
    if (indexed)
        request.output.format = OutputFiles::Format::Compressed;
    SplitLimits limits;
    limits.chunkSize = 4096;
    limits.maxOpenSamples = maxOpenSamples;
    const SplitOutcome outcome = runSplit(QFile::encodeName(input), QByteArray(), observer, request, limits);

    QCOMPARE(outcome.status, SplitOutcome::Status::Done);
    QCOMPARE(outcome.indexPaths.size(), indexed ? sampleCount : 0);
    const qint64 size = QFileInfo(input).size();
    QVERIFY(!done.isEmpty());
    for (qsizetype i = 1; i < done.size(); ++i)
        QVERIFY2(done.at(i) > done.at(i - 1), qPrintable(QStringLiteral("at %1").arg(i)));
    QCOMPARE(done.last(), size);
    QCOMPARE(done.count(size), 1);
    QCOMPARE(completeAtWhole, sampleCount);
    QCOMPARE(indexesAt.last(), indexed ? sampleCount : 0);
    if (indexed) {
        // The data lines end a tenth short, the indexes not yet made.
        QVERIFY(done.size() >= 2);
        QCOMPARE(done.at(done.size() - 2), size - size / 10);
        QCOMPARE(indexesAt.at(indexesAt.size() - 2), 0);
    }
}

QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"
