#include "linereader.h"
#include "memoryfilesystem.h"
#include "inputkinds.h"
#include "inputopener.h"
#include "outputfile.h"
#include "progressscale.h"
#include "splittesting.h"
#include "timeleft.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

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
    void fileTellsEveryByteGiven_data();
    void fileTellsEveryByteGiven();
    void passesWeighAsTheirFiles_data();
    void passesWeighAsTheirFiles();
    void scaleGivesIndexStepItsTime_data();
    void scaleGivesIndexStepItsTime();
    void timeLeftHoldsOverIndexStep_data();
    void timeLeftHoldsOverIndexStep();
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
    GzipReading reading;
    reading.threadFrom = 0;
    SourceOpening opening = openSource(fileSystem, "/mem/in.vcf", StopCheck(), reading);
    QCOMPARE(opening.failure, 0);
    LineReader input(std::move(opening.source));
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

namespace {

// A pipe cannot be read again: it takes one pass only.
bool readAgain(const InputKind &kind)
{
    return !kind.pipe;
}

// Three samples' lines as every kind of input holds them: BCF needs each
// tag and contig declared.
QByteArray declaredVcf(int lines)
{
    QByteArray vcf = makeVcf(samples, lines);
    vcf.insert(vcf.indexOf('\n') + 1, "##contig=<ID=20>\n##INFO=<ID=DP,Number=1,Type=Integer,Description=\"d\">\n"
                                      "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"g\">\n"
                                      "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"d\">\n");
    return vcf;
}

// Writes text into the pipe at path on a thread of its own, once a reader
// has opened it; gives up waiting when given up.
std::thread feedPipe(const QString &path, const QByteArray &text, const std::atomic<bool> &givenUp)
{
    return std::thread([path, text, &givenUp] {
        int fd = -1;
        while (fd < 0 && !givenUp) {
            fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, 0);
        for (qsizetype at = 0; at < text.size();) {
            const ssize_t written = ::write(fd, text.constData() + at, size_t(text.size() - at));
            if (written <= 0)
                break;
            at += written;
        }
        ::close(fd);
    });
}

} // namespace

void TestProgress::wholeOnlyAtTheEnd_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<int>("maxOpenSamples");
    QTest::addColumn<int>("indexMemory");  // bytes; 0: as a run has it

    KindRows("plain files, one pass") << false << 0 << 0;
    KindRows("plain files, a pass per sample", readAgain) << false << 1 << 0;
    KindRows("indexed files, one pass") << true << 0 << 0;
    KindRows("indexed files, a pass per sample", readAgain) << true << 1 << 0;
    // No index fits: every file is read again after the writing.
    KindRows("indexed files read again, one pass") << true << 0 << 1;
    KindRows("indexed files read again, a pass per sample", readAgain) << true << 1 << 1;
}

// Each report rises; the whole comes last, when every file holds all its
// lines and has its index; short of it, no index is there yet. A pipe,
// whose size is unknown, tells no share at all.
void TestProgress::wholeOnlyAtTheEnd()
{
    QFETCH(InputKind, kind);
    QFETCH(bool, indexed);
    QFETCH(int, maxOpenSamples);
    QFETCH(int, indexMemory);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const int lineCount = 20000;
    const QByteArray vcf = declaredVcf(lineCount);
    QCOMPARE(writeInputKinds(directory.path(), vcf), QByteArray());
    const QString input = directory.filePath(kind.pipe ? QStringLiteral("pipe") : QString::fromLatin1(kind.file));
    if (kind.pipe)
        QCOMPARE(mkfifo(QFile::encodeName(input).constData(), 0600), 0);
    const QDir folder(input + QStringLiteral("_samples"));
    const QString suffix = indexed ? QStringLiteral(".vcf.gz") : QStringLiteral(".vcf");
    const auto indexCount = [&] { return folder.entryList({QStringLiteral("*.tbi")}, QDir::Files).size(); };
    const auto completeFiles = [&] {
        int complete = 0;
        for (const QString &sample : samples) {
            const QByteArray path = QFile::encodeName(folder.filePath(sample + suffix));
            QFile file(QFile::decodeName(path));
            const QByteArray text = indexed ? readBgzfFile(path) : (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
            complete += linesWithout(text, "#").count('\n') == lineCount ? 1 : 0;
        }
        return complete;
    };

    QList<qint64> done;
    QList<int> indexesAt;
    QList<int> completeAt;
    RunObserver observer;
    observer.onProgress = [&](qint64 bytesDone, qint64) {
        done.append(bytesDone);
        indexesAt.append(int(indexCount()));
        completeAt.append(completeFiles());
    };
    SplitRequest request;
    request.output.format = indexed ? OutputFiles::Format::Compressed : OutputFiles::Format::Plain;
    SplitLimits limits;
    limits.chunkSize = 4096;
    limits.maxOpenSamples = maxOpenSamples;
    limits.indexMemory = size_t(indexMemory);
    // One index saved at a time, so that what the files on disk show at a
    // report is what the report was made of.
    limits.threads = 1;
    std::atomic<bool> givenUp{false};
    std::thread feeder = kind.pipe ? feedPipe(input, vcf, givenUp) : std::thread();
    const SplitOutcome outcome = runSplit(QFile::encodeName(input), QByteArray(), observer, request, limits);
    givenUp = true;
    if (feeder.joinable())
        feeder.join();

    QCOMPARE(outcome.status, SplitOutcome::Status::Done);
    QCOMPARE(outcome.indexPaths.size(), indexed ? sampleCount : 0);
    QCOMPARE(completeFiles(), sampleCount);
    QCOMPARE(int(indexCount()), indexed ? sampleCount : 0);
    if (kind.pipe) {
        QCOMPARE(done, QList<qint64>());
        return;
    }
    const qint64 size = QFileInfo(input).size();
    QVERIFY(!done.isEmpty());
    for (qsizetype i = 1; i < done.size(); ++i)
        QVERIFY2(done.at(i) > done.at(i - 1), qPrintable(QStringLiteral("at %1").arg(i)));
    QCOMPARE(done.last(), size);
    QCOMPARE(done.count(size), 1);
    QCOMPARE(completeAt.last(), sampleCount);
    QCOMPARE(indexesAt.last(), indexed ? sampleCount : 0);
    if (indexed) {
        // The data lines end short of the whole: every file complete, no
        // index made yet; the whole waits for the last index.
        const qsizetype written = indexesAt.lastIndexOf(0);
        QVERIFY(written >= 0 && written < done.size() - 1);
        QCOMPARE(completeAt.at(written), sampleCount);
        QVERIFY(indexesAt.at(done.size() - 2) < sampleCount);
    }
}

void TestProgress::fileTellsEveryByteGiven_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<int>("lineSize");

    for (const int level : {OutputFile::plainText, 5}) {
        const char *const kind = level == OutputFile::plainText ? "plain" : "BGZF";
        QTest::addRow("%s, lines within the buffer", kind) << level << 1024 << 100;
        QTest::addRow("%s, lines past the buffer", kind) << level << 64 << 300;
        QTest::addRow("%s, past a BGZF block at once", kind) << level << 4096 << 70000;
    }
}

// What the bar counts as written: every byte given to a file is handed on
// or still in its buffer, whatever the file's kind, and the buffer's bytes
// are handed on when it is flushed.
void TestProgress::fileTellsEveryByteGiven()
{
    QFETCH(int, level);
    QFETCH(int, bufferSize);
    QFETCH(int, lineSize);

    MemoryFileSystem fileSystem;
    OutputFile file(fileSystem, level);
    QVERIFY(file.create("/mem/out", size_t(bufferSize)));
    const QByteArray line = QByteArray(lineSize - 1, 'x') + '\n';
    quint64 given = 0;
    for (int i = 0; i < 40; ++i) {
        QVERIFY(file.write(line.constData(), size_t(line.size())));
        given += quint64(line.size());
        QCOMPARE(file.bytesHandedOn() + file.bytesWaiting(), given);
    }
    QVERIFY(file.bytesHandedOn() > 0);
    QVERIFY(file.flush());
    QCOMPARE(file.bytesHandedOn(), given);
    QCOMPARE(file.bytesWaiting(), size_t(0));
}

void TestProgress::passesWeighAsTheirFiles_data()
{
    QTest::addColumn<int>("filesBefore");
    QTest::addColumn<int>("passFiles");
    QTest::addColumn<double>("passShare");
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<double>("share");

    QTest::newRow("one pass, half") << 0 << 2504 << 0.5 << 2504 << 0.5;
    QTest::newRow("first of three passes, done") << 0 << 1000 << 1.0 << 2504 << 1000.0 / 2504;
    // The last pass has a fifth of the files: a fifth of the bar.
    QTest::newRow("last, smaller pass, half") << 2000 << 504 << 0.5 << 2504 << 2252.0 / 2504;
    QTest::newRow("every pass done") << 2504 << 0 << 0.0 << 2504 << 1.0;
    QTest::newRow("a share past the pass") << 0 << 10 << 1.5 << 20 << 0.5;
    QTest::newRow("no files") << 0 << 0 << 0.5 << 0 << 1.0;
}

void TestProgress::passesWeighAsTheirFiles()
{
    QFETCH(int, filesBefore);
    QFETCH(int, passFiles);
    QFETCH(double, passShare);
    QFETCH(int, fileCount);
    QFETCH(double, share);

    QCOMPARE(ProgressScale::writingShare(filesBefore, passFiles, passShare, fileCount), share);
}

void TestProgress::scaleGivesIndexStepItsTime_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<double>("writingSharePerSecond");
    QTest::addColumn<double>("indexSeconds");
    QTest::addColumn<qint64>("written");   // the bar when every line is written
    QTest::addColumn<qint64>("halfWritten");
    QTest::addColumn<qint64>("quarterIndexed");

    // 2 s of writing, 2 s of indexes: half the bar each.
    QTest::newRow("as long as the writing") << qint64(1000) << 0.5 << 2.0 << qint64(500) << qint64(250) << qint64(625);
    // 10 s of writing, 2.5 s of indexes: a fifth of the bar.
    QTest::newRow("a quarter of the writing") << qint64(1000) << 0.1 << 2.5 << qint64(800) << qint64(400)
                                              << qint64(850);
    // The report after the indexes stays above the last before them.
    QTest::newRow("no time: a byte") << qint64(1000) << 0.5 << 0.0 << qint64(999) << qint64(499) << qint64(999);
    QTest::newRow("no pace told: a byte") << qint64(1000) << 0.0 << 3.0 << qint64(999) << qint64(499) << qint64(999);
    // 1 s of writing against 100 s: the writing keeps a fifth.
    QTest::newRow("far longer than the writing")
        << qint64(1000) << 1.0 << 100.0 << qint64(200) << qint64(100) << qint64(400);
    // Past 3 GB the products pass qint64 unless taken in double.
    QTest::newRow("a 6 GB input") << qint64(6000000000) << 0.5 << 2.0 << qint64(3000000000) << qint64(1500000000)
                                  << qint64(3750000000);
}

// The index step's part of the bar is to the writing's as their times are.
void TestProgress::scaleGivesIndexStepItsTime()
{
    QFETCH(qint64, size);
    QFETCH(double, writingSharePerSecond);
    QFETCH(double, indexSeconds);
    QFETCH(qint64, written);
    QFETCH(qint64, halfWritten);
    QFETCH(qint64, quarterIndexed);

    ProgressScale scale(size);
    QCOMPARE(scale.written(), size);
    scale.setIndexStep(writingSharePerSecond, indexSeconds);
    QCOMPARE(scale.whole(), size);
    QCOMPARE(scale.written(), written);
    QCOMPARE(scale.writing(1.0), written);
    QCOMPARE(scale.writing(0.5), halfWritten);
    QCOMPARE(scale.writing(0.0), qint64(0));
    QCOMPARE(scale.indexing(1, 4), quarterIndexed);
    QCOMPARE(scale.indexing(0, 4), written);
    QCOMPARE(scale.indexing(4, 4), size);
}

void TestProgress::timeLeftHoldsOverIndexStep_data()
{
    QTest::addColumn<int>("writingMilliseconds");
    QTest::addColumn<int>("foreseenIndexMilliseconds");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("filesReadAgain");
    QTest::addColumn<int>("rereadingMilliseconds");  // as the disk then took them
    QTest::addColumn<int>("savingMilliseconds");

    QTest::newRow("a hundred files: indexes next to nothing") << 60000 << 100 << 100 << 0 << 0 << 100;
    QTest::newRow("2,504 files: a third of the writing") << 7500 << 2504 << 2504 << 0 << 0 << 2504;
    QTest::newRow("2,504 files: longer than the writing") << 2000 << 2504 << 2504 << 0 << 0 << 2504;
    QTest::newRow("2,504 files: the disk three times slower") << 7500 << 1252 << 2504 << 0 << 0 << 3756;
    QTest::newRow("2,504 files: the disk twice as fast") << 7500 << 2504 << 2504 << 0 << 0 << 1252;
    QTest::newRow("2,504 files, 1,000 read again") << 20000 << 1252 << 2504 << 1000 << 6000 << 750;
    QTest::newRow("2,504 files, all read again") << 20000 << 1252 << 2504 << 2504 << 8000 << 0;
    QTest::newRow("no index step") << 5000 << 0 << 0 << 0 << 0 << 0;
}

// A run told ten times a second as the run tells it: the window's estimate
// holds from the first report on, through the writing and the index step,
// when the indexes take the time foreseen; when not, from the first tenth
// of a second of each kind of index making on. Files read again go first.
void TestProgress::timeLeftHoldsOverIndexStep()
{
    QFETCH(int, writingMilliseconds);
    QFETCH(int, foreseenIndexMilliseconds);
    QFETCH(int, files);
    QFETCH(int, filesReadAgain);
    QFETCH(int, rereadingMilliseconds);
    QFETCH(int, savingMilliseconds);

    using Clock = ProgressScale::Clock;
    const auto at = [](int milliseconds) { return Clock::time_point(std::chrono::milliseconds(milliseconds)); };
    const qint64 size = 10000000;
    ProgressScale scale(size);
    if (files > 0)
        scale.setIndexStep(1000.0 / writingMilliseconds, foreseenIndexMilliseconds / 1000.0);
    const int savingFrom = writingMilliseconds + rereadingMilliseconds;
    const int end = savingFrom + savingMilliseconds;
    // The files are created first; the reports start with the writing.
    const int start = 3000;
    TimeLeft timeLeft;
    int now = 0;
    int checked = 0;
    QString missed;
    ProgressReporter reporter(
        [&](qint64 done, qint64 total) {
            timeLeft.progressed(start + now, done, total);
            const qint64 left = timeLeft.millisecondsLeft();
            const bool foreseen = foreseenIndexMilliseconds == rereadingMilliseconds + savingMilliseconds;
            const bool measured = now >= (filesReadAgain > 0 ? writingMilliseconds : savingFrom) + 100 &&
                (now < savingFrom || now >= savingFrom + 100 || filesReadAgain == 0);
            if (now < 500 || !(foreseen || measured))
                return;
            if (qAbs(left - (end - now)) > (end - now) / 20 + 10)
                missed += QStringLiteral("at %1 ms: %2 ms left, not %3; ").arg(now).arg(left).arg(end - now);
            ++checked;
        },
        size);
    IndexStepBar bar(scale, double(foreseenIndexMilliseconds) / 1000 / std::max(files, 1), at(writingMilliseconds));
    for (now = 100; now < end; now += 100) {
        if (now <= writingMilliseconds) {
            const qint64 written = scale.writing(double(now) / writingMilliseconds);
            if (now == 100)
                scale.setFirstReport(written, at(now));
            reporter.report(at(now), written);
            continue;
        }
        IndexStepDone done{filesReadAgain, filesReadAgain, 0, files - filesReadAgain};
        if (now < savingFrom)
            done.reread = qint64(now - writingMilliseconds) * filesReadAgain / rereadingMilliseconds;
        else
            done.saved = qint64(now - savingFrom) * done.toSave / savingMilliseconds;
        const qint64 told = bar.at(done, at(now));
        QVERIFY(told < size);
        reporter.report(at(now), told);
    }
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
    QVERIFY2(checked > 10, qPrintable(QString::number(checked)));
}

QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"
