// How a run picks its directory, reports, stops and fails.

#include "memoryfilesystem.h"
#include "split.h"
#include "splittesting.h"
#include "vcfline.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <mutex>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const RunFacts done2 = doneFacts(2);

// A failure's kind, code and subject: what a message of it tells.
Failure failureOf(Failure::Kind kind, int code, const QByteArray &subject = QByteArray())
{
    Failure failure;
    failure.kind = kind;
    failure.code = code;
    failure.subject = subject;
    return failure;
}

// Hidden entries are listed too, so leftovers with a leading dot show up in the comparisons.
QStringList entries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// `openLimit` goes to the file system and `compressionLevel` only to the compressed run; the other
// two are limits of the run itself.
struct Layout
{
    int chunkSize;
    int maxOpenSamples;
    int openLimit;
    int compressionLevel;
};

SplitRequest compressedOutput(OutputFiles::Index index = OutputFiles::Index::None)
{
    SplitRequest request;
    request.output.format = OutputFiles::Format::Compressed;
    request.output.index = index;
    return request;
}

// Compressed files by their plain names, as inflateBgzf() reads them.
QMap<QByteArray, QByteArray> inflated(const QMap<QByteArray, QByteArray> &files)
{
    QMap<QByteArray, QByteArray> plain;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // The filter leaves out index files: A.vcf.gz becomes A.vcf, while A.vcf.gz.tbi is
        // skipped. A caller that must notice extra files has to compare the counts itself.
        if (it.key().endsWith(".vcf.gz"))
            plain.insert(it.key().chopped(3), inflateBgzf(it.value()));
    }
    return plain;
}

// A failure comes back as text, not as a separate status, so the caller's QCOMPARE against the
// expected output fails and prints what the program wrote to standard error.
QByteArray runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError();
    return process.readAllStandardOutput();
}

const QByteArray columnLine = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\n";

// The line fits `columnLine`: nine fixed fields and the genotypes of A and B. POS is taken as text
// so that rows can pass values that are no numbers.
QByteArray dataLine(const QByteArray &chrom, const QByteArray &pos, const QByteArray &ref = "A",
                    const QByteArray &info = ".")
{
    return chrom + '\t' + pos + "\t.\t" + ref + "\tG\t.\tPASS\t" + info + "\tGT\t0|1\t1|0\n";
}

// The data lines of a VCF text that overlap chrom:from-to, the way tabix
// sees a record: from POS over REF's length, or to INFO's END.
QByteArray linesInRegion(const QByteArray &vcf, const QByteArray &chrom, qint64 from, qint64 to)
{
    QByteArray found;
    for (const QByteArray &line : vcf.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // The field count also drops the empty piece that split() gives after the last LF, so the
        // later at() calls stay in range.
        if (line.startsWith('#') || fields.size() < 8 || fields.at(0) != chrom)
            continue;
        const qint64 start = fields.at(1).toLongLong();
        // Positions count from 1 and both ends belong to the span: POS 100 with REF `AC` covers
        // 100 to 101.
        qint64 end = start + fields.at(3).size() - 1;
        // END counts only when it is the whole INFO field. Something like `END=5;DP=3` would not
        // convert and give 0, so the inputs for this helper must keep to the simple form.
        if (fields.at(7).startsWith("END="))
            end = fields.at(7).mid(4).toLongLong();
        // Two closed spans overlap when each starts no later than the other ends. A record from
        // 95000 to 96000 is thus found for 95400-95600, though it starts before the region.
        if (start <= to && end >= from)
            found += line + '\n';
    }
    return found;
}

// The moments at which stopsLeavingFilesAsTold() raises its stop. Each one needs its own trigger
// there: the flag's first value, the line report, the index writer or the count of stop requests.
enum class StopAt { BeforeDataLines, After5000LinesOfPass, WhileIndexing, AfterIndexing };

// htslib's index file writer, counting how it wrote the indexes.
class CountingIndexFileWriter final : public IndexFileWriter
{
public:
    int writeFromFile(const QByteArray &path, const QByteArray &indexPath, bool csi) override
    {
        ++reread;
        return IndexFileWriter::htslib().writeFromFile(path, indexPath, csi);
    }
    int writeFromMemory(InMemoryIndex &index, const QByteArray &indexPath,
                  const std::vector<std::string> &contigNames) override
    {
        ++saved;
        return IndexFileWriter::htslib().writeFromMemory(index, indexPath, contigNames);
    }

    // Both counters are atomic because a run with several threads may write indexes from more than
    // one of them at a time.
    std::atomic<int> reread{0};
    std::atomic<int> saved{0};
};

// htslib's index file writer but for the n-th file of one way of writing,
// which fails as a full disk would; it keeps the path of that file.
class FailingIndexFileWriter final : public IndexFileWriter
{
public:
    // `failing` counts from 1, and only the calls of the way chosen by `failRereading` count
    // towards it.
    FailingIndexFileWriter(bool failRereading, int failing) : failRereading(failRereading), failing(failing) {}

    int writeFromFile(const QByteArray &path, const QByteArray &indexPath, bool csi) override
    {
        // The order of the conditions matters: `written` moves on only for the way being tested,
        // so calls of the other way do not shift the n-th file.
        if (failRereading && ++written == failing)
            return fail(path);
        return IndexFileWriter::htslib().writeFromFile(path, indexPath, csi);
    }
    int writeFromMemory(InMemoryIndex &index, const QByteArray &indexPath,
                        const std::vector<std::string> &contigNames) override
    {
        if (!failRereading && ++written == failing)
            return fail(indexPath.left(indexPath.lastIndexOf('.')));
        return IndexFileWriter::htslib().writeFromMemory(index, indexPath, contigNames);
    }

    QByteArray failedFile;

private:
    int fail(const QByteArray &path)
    {
        failedFile = path;
        // A failure is a negative errno, and the run is expected to report it as the positive
        // ENOSPC.
        return -ENOSPC;
    }

    const bool failRereading;
    const int failing;
    // A plain int, unlike the counters above, so a test with this writer has to run on one thread.
    int written = 0;
};

// Five samples whose genotypes differ line by line, over several contigs,
// with multi-base REFs and END= spans; a contig starting at `lastStart`.
QByteArray indexFixture(qint64 lastStart)
{
    QByteArray vcf = "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\tD\tE\n";
    const char *const genotypes[] = {"0|0", "0|1", "1|1", "0/0:35", "./."};
    int line = 0;
    for (const QByteArray &contig : {QByteArray("1"), QByteArray("2"), QByteArray("X"), QByteArray("GL000192.1")}) {
        // Only the last contig moves with `lastStart`. The others keep low positions, so a run
        // meets the far ones after it has handled thousands of lines.
        const qint64 start = contig == "GL000192.1" ? lastStart : 1;
        // Steps run from 1 to 1500 and so keep the positions strictly rising: the first lines
        // stand at 1, 2 and 422, as 7919 % 1500 is 419. `line` goes on over the contigs, so they
        // do not all repeat one pattern.
        for (qint64 pos = start; pos < start + 3000000; pos += 1 + (line * 7919) % 1500, ++line) {
            // Every seventh line spans ten bases and other multiples of three span two, so that
            // record ends differ from their starts even without an END.
            const QByteArray ref = line % 7 == 0 ? "ACGTACGTAC" : line % 3 == 0 ? "AC" : "A";
            // Every eleventh record reaches 20000 positions past its POS, over many of the records
            // after it. END is not the first tag here, so it must be searched for in INFO.
            const QByteArray info = line % 11 == 0 ? "SVTYPE=DEL;END=" + QByteArray::number(pos + 20000) : "DP=7";
            vcf += contig + '\t' + QByteArray::number(pos) + "\trs" + QByteArray::number(line) + '\t' + ref
                + "\tG\t50\tPASS\t" + info + "\tGT";
            for (int sample = 0; sample < 5; ++sample)
                vcf += QByteArray("\t") + genotypes[(line / (sample + 1) + sample) % 5];
            vcf += '\n';
        }
    }
    return vcf;
}

} // namespace

// The macros specialise a Qt template and so must stand at global scope, outside the unnamed
// namespace that holds StopAt.
Q_DECLARE_METATYPE(StopAt)
Q_DECLARE_METATYPE(SplitOutcome::NotIndexed::Kind)

class TestSplitRun : public QObject
{
    Q_OBJECT

private slots:
    void choosesDirectory_data();
    void choosesDirectory();
    void writesIntoGivenDirectory_data();
    void writesIntoGivenDirectory();
    void refusesUnopenableInput_data();
    void refusesUnopenableInput();
    void reportsProgress_data();
    void reportsProgress();
    void stopsLeavingFilesAsTold_data();
    void stopsLeavingFilesAsTold();
    void reportsWhyNotIndexed_data();
    void reportsWhyNotIndexed();
    void indexAnswersRegions_data();
    void indexAnswersRegions();
    void reportsIndexFailureOfFileSystem();
    void namesTheFileNotIndexed_data();
    void namesTheFileNotIndexed();
    void indexIsTabixs_data();
    void indexIsTabixs();
    void filesSameForAnyThreadCount_data();
    void filesSameForAnyThreadCount();
    void failsWithoutLeavingFiles_data();
    void failsWithoutLeavingFiles();
    void writesSameBytesInAnyChunkAndGroupSize_data();
    void writesSameBytesInAnyChunkAndGroupSize();
    void keepsNamesApartOnCaseInsensitiveFileSystems();
    void failsWhenInputChanges_data();
    void failsWhenInputChanges();
    void failsCleanlyWhenRunThrows_data();
    void failsCleanlyWhenRunThrows();
    void refusesSampleFileReplacedBetweenPasses_data();
    void refusesSampleFileReplacedBetweenPasses();
    void reportsProgressOverAllPasses_data();
    void reportsProgressOverAllPasses();
    void notesRaggedLinesOnce_data();
    void notesRaggedLinesOnce();
};

// `taken` is how many candidate names exist before the run. An empty `expected` means that the run
// must give up, which happens once all ten are taken.
void TestSplitRun::choosesDirectory_data()
{
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<int>("taken");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QString>("expected");

    QTest::newRow("extension kept in the name") << "a.b.vcf" << 0 << false << "a.b.vcf_samples";
    QTest::newRow("relative path") << "x.vcf" << 0 << true << "x.vcf_samples";
    QTest::newRow("first taken") << "x.vcf" << 1 << false << "x.vcf_samples2";
    QTest::newRow("nine taken") << "x.vcf" << 9 << true << "x.vcf_samples10";
    QTest::newRow("all ten taken") << "x.vcf" << 10 << false << QString();
}

void TestSplitRun::choosesDirectory()
{
    QFETCH(QString, inputName);
    QFETCH(int, taken);
    QFETCH(bool, relative);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    writeFile(dir.filePath(inputName), makeVcf({"A", "B"}, 3));
    // The first candidate is taken by a file, the others by directories.
    for (int i = 1; i <= taken; ++i) {
        // The first candidate has no number and the second ends in 2: x.vcf_samples,
        // x.vcf_samples2 and so on up to x.vcf_samples10.
        const QString name = inputName + "_samples" + (i == 1 ? QString() : QString::number(i));
        if (i == 1)
            writeFile(dir.filePath(name), "x");
        else
            QVERIFY(QDir(dir.path()).mkdir(name));
    }
    const QStringList before = entries(dir.path());
    const QString previous = QDir::currentPath();
    if (relative)
        QDir::setCurrent(dir.path());

    const RunFacts facts = factsOf(splitOnDisk(relative ? inputName : dir.filePath(inputName)));
    // The working directory goes back before the first comparison, because a failing QCOMPARE
    // returns at once and would leave the later tests in a temporary directory.
    QDir::setCurrent(previous);

    if (expected.isEmpty()) {
        // The 2 is the number of samples: the column line had been read when creating the
        // directory failed.
        QCOMPARE(facts, failedFacts(Failure::Kind::CreateDirectory, 2));
        QCOMPARE(entries(dir.path()), before);
        return;
    }
    QCOMPARE(facts, done2);
    // The listing may differ from the one before by just the expected directory, so a candidate
    // tried and left behind would show.
    QStringList after = before + QStringList{expected};
    after.sort();
    QCOMPARE(entries(dir.path()), after);
    QCOMPARE(entries(dir.filePath(expected)), QStringList({"A.vcf", "B.vcf"}));
}

void TestSplitRun::writesIntoGivenDirectory_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("new directory") << "out" << true;
    QTest::newRow("existing empty directory") << "empty" << true;
    QTest::newRow("existing directory with a file") << "full" << false;
    QTest::newRow("a file") << "file" << false;
    // Only the last level of a given path is created; a missing parent is a failure and is not
    // made.
    QTest::newRow("two levels") << "missing/out" << false;
}

// A given folder may exist when it is empty; one that holds anything is
// left as it was.
void TestSplitRun::writesIntoGivenDirectory()
{
    QFETCH(QString, output);
    QFETCH(bool, accepted);

    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), makeVcf({"A", "B"}, 3));
    // All the possible targets exist in every row, so a run can also be seen to leave alone those
    // it was not given.
    QVERIFY(QDir(dir.path()).mkdir("empty"));
    QVERIFY(QDir(dir.path()).mkdir("full"));
    writeFile(dir.filePath("full/A.vcf"), "mine");
    writeFile(dir.filePath("file"), "mine");
    const QStringList before = entries(dir.path());

    const RunFacts facts = factsOf(splitOnDisk(dir.filePath("in.vcf"), dir.filePath(output)));

    if (accepted) {
        QCOMPARE(facts, done2);
        QCOMPARE(entries(dir.filePath(output)), QStringList({"A.vcf", "B.vcf"}));
    } else {
        QCOMPARE(facts, failedFacts(Failure::Kind::CreateDirectory, 2));
        QCOMPARE(entries(dir.filePath("empty")), QStringList());
        QCOMPARE(readDirectory(dir.filePath("full")), FileContents({{"A.vcf", "mine"}}));
    }
    QStringList after = before;
    // An accepted directory that existed is in the list already, so only a new one is added.
    if (accepted && !after.contains(output))
        after.append(output);
    after.sort();
    QCOMPARE(entries(dir.path()), after);
}

void TestSplitRun::refusesUnopenableInput_data()
{
    QTest::addColumn<QString>("input");

    QTest::newRow("missing") << "missing.vcf";
    QTest::newRow("directory") << "folder.vcf";
    QTest::newRow("empty path") << "";
}

void TestSplitRun::refusesUnopenableInput()
{
    QFETCH(QString, input);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder.vcf"));
    const QString previous = QDir::currentPath();
    // Running inside the temporary directory lets the rows use bare names, and anything created by
    // mistake for the empty path would appear in the listing below.
    QDir::setCurrent(dir.path());
    const RunFacts facts = factsOf(splitOnDisk(input));
    QDir::setCurrent(previous);

    // No sample count is expected, since the run fails before it has read a column line.
    QCOMPARE(facts, failedFacts(Failure::Kind::OpenInput));
    QCOMPARE(entries(dir.path()), QStringList({"folder.vcf"}));
    QCOMPARE(entries(dir.filePath("folder.vcf")), QStringList());
}

void TestSplitRun::reportsProgress_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("maxOpenSamples");
    QTest::addColumn<LinesDone>("progress");

    // A report comes after each full 5000 lines and none for the rest: 4999 lines give no report,
    // and 10001 lines give two.
    QTest::newRow("4999 lines") << 4999 << 2 << 0 << LinesDone();
    QTest::newRow("5000 lines") << 5000 << 2 << 0 << LinesDone{{5000, 2}};
    QTest::newRow("10001 lines") << 10001 << 2 << 0 << LinesDone{{5000, 2}, {10000, 2}};
    // Each pass counts its own lines for the samples it writes.
    QTest::newRow("10001 lines, passes of 3 and 2 samples")
        << 10001 << 5 << 3 << LinesDone{{5000, 3}, {10000, 3}, {5000, 2}, {10000, 2}};
}

void TestSplitRun::reportsProgress()
{
    QFETCH(int, lines);
    QFETCH(int, samples);
    QFETCH(int, maxOpenSamples);
    QFETCH(LinesDone, progress);

    MemoryFileSystem fileSystem;
    SplitLimits settings;
    settings.maxOpenSamples = maxOpenSamples;
    const RunRecord run = runInMemory(fileSystem, makeVcf(sampleNames(samples), lines), settings);

    QCOMPARE(factsOf(run), doneFacts(samples, progress));
    const auto files = fileSystem.filesIn("/mem/in.vcf_samples");
    QCOMPARE(files.size(), samples);
    // Three lines come before the data, two header lines and the column line, so the file has
    // `lines` + 3 line ends.
    QCOMPARE(files.value("S0000.vcf").count('\n'), lines + 3);
}

// `atStop` lists the complete files, the partial files, the lines in each partial file and the
// empty files, in that order. The first, second and fourth numbers add up to the three samples.
void TestSplitRun::stopsLeavingFilesAsTold_data()
{
    QTest::addColumn<int>("maxOpenSamples");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<StopAt>("stopAt");
    QTest::addColumn<int>("pass");  // whose 5000th line ends with a stop
    QTest::addColumn<QList<qint64>>("atStop");
    QTest::addColumn<SplitOutcome::NotIndexed::Kind>("notIndexed");
    QTest::addColumn<QList<int>>("dataLines");  // of A, B and C
    QTest::addColumn<int>("indexFiles");        // written before the stop

    // Where the stop left the files: complete, partial (and their lines),
    // empty; and whether the indexes were cut (Stopped) or made (None).
    using Kind = SplitOutcome::NotIndexed::Kind;
    const QList<qint64> none{0, 0, 0, 3};
    QTest::newRow("all files open") << 0 << false << StopAt::BeforeDataLines << 0 << none << Kind::None
                                    << QList<int>{0, 0, 0} << 0;
    QTest::newRow("one sample a pass") << 1 << false << StopAt::BeforeDataLines << 0 << none << Kind::None
                                       << QList<int>{0, 0, 0} << 0;
    // Compressed files cut short were never indexed.
    QTest::newRow("all files open, compressed")
        << 0 << true << StopAt::BeforeDataLines << 0 << none << Kind::Stopped << QList<int>{0, 0, 0} << 0;
    QTest::newRow("one sample a pass, compressed")
        << 1 << true << StopAt::BeforeDataLines << 0 << none << Kind::Stopped << QList<int>{0, 0, 0} << 0;
    QTest::newRow("all files open, after 5000 lines")
        << 0 << false << StopAt::After5000LinesOfPass << 1 << QList<qint64>{0, 3, 5000, 0} << Kind::None
        << QList<int>{5000, 5000, 5000} << 0;
    // A was finished in the first pass with 12000 lines, B was stopped at 5000 and C was never
    // reached: one complete file, one partial with 5000 lines and one empty.
    QTest::newRow("one sample a pass, in the second pass")
        << 1 << true << StopAt::After5000LinesOfPass << 2 << QList<qint64>{1, 1, 5000, 1} << Kind::Stopped
        << QList<int>{12000, 5000, 0} << 0;
    QTest::newRow("one sample a pass, in the first pass")
        << 1 << false << StopAt::After5000LinesOfPass << 1 << QList<qint64>{0, 1, 5000, 2} << Kind::None
        << QList<int>{5000, 0, 0} << 0;
    // The first pass completes A and B together, so the second writes only C and stops it at 5000
    // lines.
    QTest::newRow("two samples a pass, in the second pass")
        << 2 << false << StopAt::After5000LinesOfPass << 2 << QList<qint64>{2, 1, 5000, 0} << Kind::None
        << QList<int>{12000, 12000, 5000} << 0;
    const QList<qint64> complete{3, 0, 0, 0};
    // From here on all data lines are written before the stop, so the files are complete in each
    // row, and the last column tells how many index files were written.
    QTest::newRow("while indexing") << 0 << true << StopAt::WhileIndexing << 0 << complete << Kind::Stopped
                                    << QList<int>{12000, 12000, 12000} << 1;
    QTest::newRow("while indexing, one sample a pass")
        << 1 << true << StopAt::WhileIndexing << 0 << complete << Kind::Stopped << QList<int>{12000, 12000, 12000}
        << 1;
    QTest::newRow("after indexing") << 0 << true << StopAt::AfterIndexing << 0 << complete << Kind::None
                                    << QList<int>{12000, 12000, 12000} << 3;
}

// Every file keeps its header part and the data lines the stop line tells;
// compressed files of samples whose pass never came end like the others; a
// stop while indexing leaves no index, one after it leaves them all.
void TestSplitRun::stopsLeavingFilesAsTold()
{
    QFETCH(int, maxOpenSamples);
    QFETCH(bool, compressed);
    QFETCH(StopAt, stopAt);
    QFETCH(int, pass);
    QFETCH(QList<qint64>, atStop);
    QFETCH(SplitOutcome::NotIndexed::Kind, notIndexed);
    QFETCH(QList<int>, dataLines);
    QFETCH(int, indexFiles);

    // The input is stored by hand because the test calls runSplit() itself, with an observer of
    // its own.
    MemoryFileSystem fileSystem;
    const QByteArray vcf = makeVcf({"A", "B", "C"}, 12000);
    fileSystem.files.insert("/mem/in.vcf", vcf);
    // For BeforeDataLines the stop stands from the beginning. The run still has to create all
    // files with their header part before it obeys.
    std::atomic<bool> stop{stopAt == StopAt::BeforeDataLines};
    int fiveThousands = 0;
    RunObserver report;
    // With 12000 lines each pass reports 5000 once, and 10000 once more, so the number of 5000s
    // seen is the number of the pass. The counter moves only at those reports.
    report.onLinesDone = [&](qint64 lines, int) {
        if (lines == 5000 && ++fiveThousands == pass && stopAt == StopAt::After5000LinesOfPass)
            stop = true;
    };
    // A stop after indexing comes at the run's last look, the second after
    // the index step's last write.
    std::atomic<bool> indexesStop{false};
    // For AfterIndexing the writer gets a flag that onStopRequest does not look at, so only the
    // count of requests below can end that run.
    StoppingIndexFileWriter indexFileWriter(fileSystem, stopAt == StopAt::AfterIndexing ? indexesStop : stop);
    int asksAfterIndexes = 0;
    report.onStopRequest = [&] {
        // Requests count only from the moment that all three indexes are written; the earlier
        // conditions keep the counter still until then.
        if (stopAt == StopAt::AfterIndexing && indexFileWriter.written() == 3 && ++asksAfterIndexes == 2)
            stop = true;
        return stop.load();
    };
    SplitLimits settings;
    settings.fileSystem = &fileSystem;
    settings.maxOpenSamples = maxOpenSamples;
    settings.indexFileWriter = &indexFileWriter;
    // Each thread that saves indexes ends with the file at hand; a run on
    // one thread saves them one at a time, so the stop comes after one.
    settings.threads = 1;
    const SplitRequest request = compressed ? compressedOutput(OutputFiles::Index::Tbi) : SplitRequest();
    const SplitOutcome outcome = runSplit("/mem/in.vcf", QByteArray(), report, request, settings);

    QCOMPARE(outcome.status, SplitOutcome::Status::Stopped);
    const FilesAtStop &left = outcome.atStop;
    QCOMPARE(QList<qint64>({left.complete, left.partial, left.partialLines, left.empty}), atStop);
    QCOMPARE(outcome.notIndexed.kind, notIndexed);
    // Index paths are reported only when the whole index step was completed; an index written
    // before a stop does not appear among them.
    QCOMPARE(outcome.indexPaths.isEmpty(), stopAt != StopAt::AfterIndexing);
    QCOMPARE(report.record.startedSamples, 3);
    QVERIFY(!outcome.directory.isEmpty());
    // A stop while indexing ends it after the file at hand.
    QCOMPARE(indexFileWriter.written(), indexFiles);
    auto written = fileSystem.filesIn("/mem/in.vcf_samples");
    if (stopAt == StopAt::AfterIndexing) {
        // take() removes each index after the check, so the comparison of names below sees just
        // the sample files.
        for (const QByteArray name : {"A", "B", "C"})
            QCOMPARE(written.take(name + ".vcf.gz.tbi"), QByteArray("index"));
    }
    QCOMPARE(written.keys(), compressed ? QByteArrayList({"A.vcf.gz", "B.vcf.gz", "C.vcf.gz"})
                                        : QByteArrayList({"A.vcf", "B.vcf", "C.vcf"}));
    const auto files = compressed ? inflated(written) : written;
    // The first data line starts with contig 20, so this cuts right before it and keeps the LF of
    // the column line.
    const QByteArray header = vcf.left(vcf.indexOf("\n20\t") + 1);
    const QByteArrayList names{"A", "B", "C"};
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray file = files.value(names.at(i) + ".vcf");
        QCOMPARE(file.count('\n'), 3 + dataLines.at(i));
        // Seven is the length of `\tFORMAT`. After it the sample's own name must follow and then
        // the line end, as in `FORMAT\tB\n`, so a file with the names of other samples fails.
        QVERIFY(file.startsWith(header.left(header.indexOf("\tFORMAT") + 7) + '\t' + names.at(i) + '\n'));
    }
}

// The meaning of `at` depends on `fault`: the number of the create, close or read that fails, or
// for `space` the bytes that can be written before the disk is full.
void TestSplitRun::failsWithoutLeavingFiles_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("lines");
    QTest::addColumn<Failure>("failure");  // its kind, code and subject
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<bool>("givenEmptyFolder");

    const Failure full = failureOf(Failure::Kind::Write, ENOSPC);
    // Files are created in the order of the samples, so the second create is that of B, which the
    // failure has to name.
    const Failure createB = failureOf(Failure::Kind::CreateSampleFile, EACCES, "B");
    const Failure closeFails = failureOf(Failure::Kind::Write, EIO);
    QTest::newRow("a sample's file cannot be created") << "create" << 2 << 10 << createB << false << false;
    QTest::newRow("disk full while writing headers") << "space" << 100 << 10 << full << false << false;
    QTest::newRow("disk full in the data loop") << "space" << 2000000 << 30000 << full << false << false;
    QTest::newRow("disk full at the last flush") << "space" << 1000 << 10 << full << false << false;
    QTest::newRow("close fails") << "close" << 5 << 10 << closeFails << false << false;
    QTest::newRow("read fails in the data loop")
        << "read" << 10 << 300 << failureOf(Failure::Kind::ReadInput, EIO) << false << false;
    QTest::newRow("compressed: disk full while writing headers") << "space" << 100 << 10 << full << true << false;
    QTest::newRow("compressed: disk full in the data loop") << "space" << 20000 << 30000 << full << true << false;
    QTest::newRow("compressed: disk full at the last flush") << "space" << 400 << 10 << full << true << false;
    QTest::newRow("compressed: close fails") << "close" << 5 << 10 << closeFails << true << false;
    // A folder given with -o that was there, empty, before the run stays.
    QTest::newRow("given empty folder: a sample's file cannot be created")
        << "create" << 2 << 10 << createB << false << true;
    QTest::newRow("given empty folder: disk full in the data loop") << "space" << 20000 << 30000 << full << true
                                                                     << true;
}

void TestSplitRun::failsWithoutLeavingFiles()
{
    QFETCH(QString, fault);
    QFETCH(int, at);
    QFETCH(int, lines);
    QFETCH(Failure, failure);
    QFETCH(bool, compressed);
    QFETCH(bool, givenEmptyFolder);

    MemoryFileSystem fileSystem;
    // An empty folder argument lets the run choose its own directory beside the input.
    const QByteArray folder = givenEmptyFolder ? QByteArray("/mem/out") : QByteArray();
    if (givenEmptyFolder)
        fileSystem.directories.insert(folder);
    if (fault == "create") {
        fileSystem.failingCreate = at;
        fileSystem.createError = EACCES;
    } else if (fault == "space") {
        fileSystem.spaceLeft = at;
    } else if (fault == "close") {
        fileSystem.failingClose = at;
    } else if (fault == "read") {
        fileSystem.failingRead = at;
        fileSystem.readError = EIO;
    }
    SplitLimits settings;
    settings.chunkSize = 1024;
    const RunRecord run = runInMemory(fileSystem, makeVcf({"A", "B", "C"}, lines), settings,
                                      compressed ? compressedOutput(OutputFiles::Index::Tbi) : SplitRequest(), folder);

    // All these faults strike after the samples were announced, so the failure comes on top of a
    // run that had begun.
    QCOMPARE(run.startedSamples, 3);
    QCOMPARE(run.outcome.status, SplitOutcome::Status::Failed);
    // The fields are compared one by one because failureOf() fills only these three, and a failure
    // also carries a path.
    QCOMPARE(run.outcome.failure.kind, failure.kind);
    QCOMPARE(run.outcome.failure.code, failure.code);
    QCOMPARE(run.outcome.failure.subject, failure.subject);
    QCOMPARE(fileSystem.files.keys(), QByteArrayList({"/mem/in.vcf"}));
    QByteArrayList directories = fileSystem.directories.values();
    // The directories come from a set without a fixed order, so they are sorted before the
    // comparison.
    std::sort(directories.begin(), directories.end());
    // A directory made by the run goes with its files; one that was there before stays, now empty
    // again.
    QCOMPARE(directories, givenEmptyFolder ? QByteArrayList({"/mem", "/mem/out"}) : QByteArrayList({"/mem"}));
    QCOMPARE(fileSystem.openCount(), 0);
}

void TestSplitRun::writesSameBytesInAnyChunkAndGroupSize_data()
{
    QTest::addColumn<QByteArray>("input");

    // The header line of over 3000 bytes is longer than most of the chunk sizes tried, so it has
    // to be put together from many reads.
    QByteArray crlf = "##long " + QByteArray(3000, 'h') + "\r\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    for (int sample = 0; sample < 12; ++sample)
        crlf += "\ts" + QByteArray::number(sample);
    crlf += "\r\n";
    // The lines have 0 to 14 sample fields for 12 samples, so there are short, exact and long
    // ones. INFO grows by 37 bytes a line, which moves the line ends over ever other chunk
    // positions.
    for (int line = 0; line < 40; ++line) {
        crlf += "1\t" + QByteArray::number(line) + "\t.\tA\tG\t.\tPASS\t" + QByteArray(line * 37, 'i') + "\tGT";
        for (int sample = 0; sample < line % 15; ++sample)
            crlf += "\t0|" + QByteArray::number(sample) + (line % 3 ? "\r" : "");
        // Every fourth line ends in a bare LF followed by an empty line, the others in CRLF. The
        // two CRs added after the loop make a last line with no content and no LF.
        crlf += line % 4 ? "\r\n" : "\n\n";
    }
    crlf += "\r\r";
    QTest::newRow("CRLF, long and ragged lines") << crlf;

    // Each `i` becomes one character of two UTF-16 units and one of a single unit, so the long
    // INFO fields are full of places where a chunk can cut a character.
    const QString wide = QString::fromUtf8(crlf).replace("i", QString::fromUtf8("\xf0\x9d\x84\x9e\xc3\xa9"));
    for (auto encoding : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE, QStringEncoder::Utf32LE}) {
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        QTest::newRow(QStringEncoder(encoding).name()) << QByteArray(encoder.encode(wide));
    }
    // replace() changes `crlf` itself, so this row must come after those built from it. Each `i`
    // becomes two bytes that are not valid UTF-8. The added last line has nine fixed fields,
    // twelve sample fields and no LF.
    QTest::newRow("UTF-8 mark, invalid bytes, no final LF")
        << "\xef\xbb\xbf" + crlf.replace('i', "\xff\xc3") + "1\t2\t3\t4\t5\t6\t7\t8\t9" + QByteArray(12, 'x').replace("x", "\tx");
}

// Chunk boundaries and sample groups are the reader's and writer's business:
// the bytes on disk must not depend on them.
void TestSplitRun::writesSameBytesInAnyChunkAndGroupSize()
{
    QFETCH(QByteArray, input);

    MemoryFileSystem reference;
    const RunFacts referenceFacts = factsOf(runInMemory(reference, input, SplitLimits()));
    const auto referenceFiles = reference.filesIn("/mem/in.vcf_samples");
    QCOMPARE(referenceFiles.size(), 12);

    // Chunks of 1, 3 and 5 bytes do not fit the unit sizes of UTF-16 and UTF-32, so characters
    // arrive in pieces. The last layout asks for no grouping but lets only five files be open, so
    // the run itself must divide the twelve samples.
    const Layout layouts[] = {{1, 0, 0, 0}, {2, 0, 0, 9}, {3, 5, 0, 1}, {5, 1, 0, 6}, {64, 7, 0, 0}, {4096, 0, 5, 6}};
    for (const Layout &layout : layouts) {
        SplitLimits settings;
        settings.chunkSize = size_t(layout.chunkSize);
        settings.maxOpenSamples = layout.maxOpenSamples;
        const QString context = QStringLiteral("chunk %1, group %2, open limit %3")
                                    .arg(layout.chunkSize).arg(layout.maxOpenSamples).arg(layout.openLimit);
        MemoryFileSystem fileSystem;
        fileSystem.openLimit = layout.openLimit;
        QVERIFY2(factsOf(runInMemory(fileSystem, input, settings)) == referenceFacts, qPrintable(context));
        QVERIFY2(fileSystem.filesIn("/mem/in.vcf_samples") == referenceFiles, qPrintable(context));

        MemoryFileSystem compressedFileSystem;
        compressedFileSystem.openLimit = layout.openLimit;
        SplitRequest request = compressedOutput();
        request.output.compressionLevel = layout.compressionLevel;
        const QString compressedContext = context + QStringLiteral(", level %1").arg(layout.compressionLevel);
        QVERIFY2(factsOf(runInMemory(compressedFileSystem, input, settings, request)) == referenceFacts,
                 qPrintable(compressedContext));
        const auto files = compressedFileSystem.filesIn("/mem/in.vcf_samples");
        // inflated() drops names that do not end in .vcf.gz, so the count is compared as well to
        // catch files that should not be there.
        QVERIFY2(files.size() == referenceFiles.size() && inflated(files) == referenceFiles,
                 qPrintable(compressedContext));
    }
}

// `where` is what whereNotIndexed() makes of the outcome, and an empty `indexSuffix` means that no
// index file may exist. Each row asks for .tbi, so a .csi suffix shows that the run changed the
// format itself.
void TestSplitRun::reportsWhyNotIndexed_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("notIndexed");  // the outcome's NotIndexed::Kind
    QTest::addColumn<int>("problem");     // with LinesNotIndexable
    QTest::addColumn<QByteArray>("where");
    QTest::addColumn<QString>("indexSuffix");

    using Kind = SplitOutcome::NotIndexed::Kind;
    using Problem = TabixCheck::Problem::Kind;
    const int indexed = int(Kind::None);
    const int notIndexable = int(Kind::LinesNotIndexable);

    const QByteArray header = "##fileformat=VCFv4.2\n" + columnLine;
    QTest::newRow("sorted, three contigs")
        << header + dataLine("1", "100") + dataLine("1", "100") + dataLine("1", "200") + dataLine("2", "5")
               + dataLine("X", "1")
        << indexed << 0 << QByteArray() << ".tbi";
    // POS 0 after POS 1 does not count as going back, since both are indexed at the same place.
    QTest::newRow("POS 0 and 1 tie")
        << header + dataLine("1", "1") + dataLine("1", "0") << indexed << 0 << QByteArray() << ".tbi";
    // A .tbi reaches to 2^29, or 536870912. The 600000000 here lies past that, so the run has to
    // turn to .csi.
    QTest::newRow("position beyond .tbi")
        << header + dataLine("20", "1") + dataLine("20", "600000000") << indexed << 0 << QByteArray() << ".csi";
    QTest::newRow("END beyond .tbi")
        << header + dataLine("20", "1", "A", "DP=3;END=600000000") << indexed << 0 << QByteArray() << ".csi";
    // Two lines go back, 150 after 200 and then 140. The report must name the first of them.
    QTest::newRow("positions not sorted")
        << header + dataLine("20", "100") + dataLine("20", "200") + dataLine("20", "150") + dataLine("20", "140")
        << notIndexable << int(Problem::PositionsNotSorted) << QByteArray("20:150") << QString();
    // Positions rise within each contig, so what is wrong is only that contig 20 comes back after
    // 21.
    QTest::newRow("contig lines not contiguous")
        << header + dataLine("20", "1") + dataLine("21", "1") + dataLine("20", "5")
        << notIndexable << int(Problem::ContigLinesApart) << QByteArray("20:5") << QString();
    // The empty POS on the last line is no number either, but the earlier 12x is the one to
    // report.
    QTest::newRow("POS not a number")
        << header + dataLine("20", "1") + dataLine("20", "12x") + dataLine("20", "")
        << notIndexable << int(Problem::PosNotNumber) << QByteArray("20:12x") << QString();
    QTest::newRow("POS with a leading zero")
        << header + dataLine("20", "7") + dataLine("20", "010")
        << notIndexable << int(Problem::PosLeadingZero) << QByteArray("20:010") << QString();
    QTest::newRow("data line starting with #")
        << header + dataLine("20", "1") + dataLine("#20", "5")
        << notIndexable << int(Problem::DataLineWithHash) << QByteArray("#20:5") << QString();
    QTest::newRow("no header lines: an empty first line")
        << columnLine + dataLine("20", "1")
        << notIndexable << int(Problem::HeaderLineWithoutHash) << QByteArray("header line 1") << QString();
    // Past what .csi holds too: htslib refuses, and its reason comes with it.
    QTest::newRow("position beyond .csi")
        << header + dataLine("20", "1") + dataLine("20", "5000000000")
        << int(Kind::IndexFailed) << 0 << QByteArray("A.vcf.gz") << QString();
    // POS 50 after 100 would be out of order, but a line without sample fields is written to no
    // file, so the files themselves are sorted.
    QTest::newRow("lines without a sample field do not count")
        << header + dataLine("20", "100") + "20\t50\t.\tA\tG\t.\tPASS\t.\tGT\n"
        << indexed << 0 << QByteArray() << ".tbi";
}

// Where the outcome says the files could not be indexed: the data line
// (CHROM:POS) or header line tabix stops at, or the file htslib refused.
static QByteArray whereNotIndexed(const SplitOutcome::NotIndexed &notIndexed)
{
    const TabixCheck::Problem &problem = notIndexed.problem;
    if (notIndexed.kind == SplitOutcome::NotIndexed::Kind::IndexFailed)
        return notIndexed.file.mid(notIndexed.file.lastIndexOf('/') + 1);
    if (problem.kind == TabixCheck::Problem::Kind::HeaderLineWithoutHash)
        return "header line " + QByteArray::number(problem.headerLine);
    if (problem.kind != TabixCheck::Problem::Kind::None)
        return problem.contig + ':' + problem.pos;
    return QByteArray();
}

// Files that cannot be indexed stay, without an index; the outcome tells
// why, and where.
void TestSplitRun::reportsWhyNotIndexed()
{
    QFETCH(QByteArray, input);
    QFETCH(int, notIndexed);
    QFETCH(int, problem);
    QFETCH(QByteArray, where);
    QFETCH(QString, indexSuffix);

    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), input);
    // Ragged lines get a note of their own; here only the index counts.
    const auto withoutRagged = [](RunFacts facts) {
        facts.raggedLines = facts.firstRaggedLine = 0;
        return facts;
    };
    // The plain run comes first and gives the text that the compressed files must hold, whether or
    // not they can be indexed.
    QCOMPARE(withoutRagged(factsOf(splitOnDisk(dir.filePath("in.vcf"), dir.filePath("plain")))), done2);

    const RunRecord run = splitOnDisk(dir.filePath("in.vcf"), dir.filePath("out"),
                                      compressedOutput(OutputFiles::Index::Tbi));

    RunFacts expected = done2;
    // Everything else stays as in `done2`: files that cannot be indexed do not make the run a
    // failed one.
    expected.notIndexed = SplitOutcome::NotIndexed::Kind(notIndexed);
    QCOMPARE(withoutRagged(factsOf(run)), expected);
    QCOMPARE(int(run.outcome.notIndexed.problem.kind), problem);
    QCOMPARE(whereNotIndexed(run.outcome.notIndexed), where);
    // htslib's reason comes with a file it refused.
    QCOMPARE(run.outcome.notIndexed.code != 0, run.outcome.notIndexed.kind == SplitOutcome::NotIndexed::Kind::IndexFailed);
    QStringList expectedFiles{"A.vcf.gz", "B.vcf.gz"};
    if (!indexSuffix.isEmpty())
        expectedFiles << "A.vcf.gz" + indexSuffix << "B.vcf.gz" + indexSuffix;
    expectedFiles.sort();
    QCOMPARE(entries(dir.filePath("out")), expectedFiles);
    const FileContents plain = readDirectory(dir.filePath("plain"));
    for (const QByteArray name : {"A.vcf", "B.vcf"})
        QCOMPARE(readBgzfFile(QFile::encodeName(dir.filePath("out/" + name + ".gz"))), plain.value(name));
}

void TestSplitRun::indexAnswersRegions_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("extraLine");
    QTest::addColumn<QString>("indexSuffix");

    QTest::newRow(".tbi") << int(OutputFiles::Index::Tbi) << QByteArray() << ".tbi";
    QTest::newRow(".csi") << int(OutputFiles::Index::Csi) << QByteArray() << ".csi";
    // The added line is far past the reach of .tbi, so the run must give .csi although .tbi was
    // asked for.
    QTest::newRow(".csi for a position beyond .tbi") << int(OutputFiles::Index::Tbi)
                                                     << dataLine("2", "700000000") << ".csi";
}

// What tabix finds for a region is what a look through the file finds, and
// bcftools reads every record.
void TestSplitRun::indexAnswersRegions()
{
    QFETCH(int, index);
    QFETCH(QByteArray, extraLine);
    QFETCH(QString, indexSuffix);

    QByteArray input = "##fileformat=VCFv4.2\n##contig=<ID=1>\n" + columnLine;
    // Positions are 100, 197, 294 and so on, and those divisible by 5 get a REF of eight bases.
    // The record at 100 therefore covers 100 to 107 and is the only one in region 1:103-105.
    for (int pos = 100; pos <= 90000; pos += 97)
        input += dataLine("1", QByteArray::number(pos), pos % 5 ? "A" : "ACGTACGT");
    // The last line spans BGZF blocks.
    input += dataLine("1", "95000", "A", "END=96000") + dataLine("1", "95500")
        + dataLine("1", "95600", "A", "DP=" + QByteArray(70000, '7'));
    for (int pos = 50; pos <= 20000; pos += 13)
        input += dataLine("2", QByteArray::number(pos));
    // The extra line belongs to contig 2 and must stand between its last line and contig X, or the
    // file would not be sorted.
    input += extraLine + dataLine("X", "5");
    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), input);
    SplitRequest request = compressedOutput(OutputFiles::Index(index));
    request.output.compressionLevel = 1;

    QCOMPARE(factsOf(splitOnDisk(dir.filePath("in.vcf"), dir.filePath("out"), request)), done2);

    const QString file = dir.filePath("out/B.vcf.gz");
    QVERIFY(QFile::exists(file + indexSuffix));
    const QByteArray text = readBgzfFile(QFile::encodeName(file));
    QVERIFY(!text.isEmpty());
    // The regions cover a gap before the first record, a single position, a wide range, a span
    // found only through its END, and positions past 2^29. Contig Y is not in the file, and the
    // answer for it must be empty and not an error.
    const struct { const char *chrom; qint64 from; qint64 to; } regions[] = {
        {"1", 1, 99}, {"1", 103, 105}, {"1", 1070, 1070}, {"1", 40000, 70000}, {"1", 95400, 95600},
        {"2", 1, 1000000000}, {"2", 600000000, 800000000}, {"X", 5, 5}, {"Y", 1, 100}};
    for (const auto &region : regions) {
        const QString name = QStringLiteral("%1:%2-%3").arg(region.chrom).arg(region.from).arg(region.to);
        QCOMPARE(runProgram(TABIX, {file, name}), linesInRegion(text, region.chrom, region.from, region.to));
    }
    // The expected records are every data line of the file, in order, which bcftools must print
    // unchanged when no region is given.
    QByteArray records;
    for (const QByteArray &line : text.split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            records += line + '\n';
    }
    QCOMPARE(runProgram(BCFTOOLS, {"view", "-H", file}), records);
}

// A file system that cannot index leaves the files without index files.
void TestSplitRun::reportsIndexFailureOfFileSystem()
{
    // No index file writer is set here, so indexing is left to the in-memory file system. It must
    // fail with ENOTSUP on the first file, while both data files stay complete.
    MemoryFileSystem fileSystem;
    const RunRecord run = runInMemory(fileSystem, makeVcf({"A", "B"}, 3), SplitLimits(),
                                      compressedOutput(OutputFiles::Index::Csi));

    RunFacts expected = doneFacts(2);
    expected.notIndexed = SplitOutcome::NotIndexed::Kind::IndexFailed;
    QCOMPARE(factsOf(run), expected);
    QCOMPARE(run.outcome.notIndexed.file, "/mem/in.vcf_samples/A.vcf.gz");
    QCOMPARE(run.outcome.notIndexed.code, ENOTSUP);
    QCOMPARE(fileSystem.filesIn("/mem/in.vcf_samples").keys(), QByteArrayList({"A.vcf.gz", "B.vcf.gz"}));
    QCOMPARE(inflated(fileSystem.filesIn("/mem/in.vcf_samples")).value("A.vcf").count('\n'), 3 + 3);
}

// `reread` is the number of files whose index was not built while they were written. An
// `indexMemory` of 0 stands for the run's own budget.
void TestSplitRun::indexIsTabixs_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("lastStart");
    QTest::addColumn<bool>("altOnly");
    QTest::addColumn<int>("maxOpenSamples");
    QTest::addColumn<int>("indexMemory");
    QTest::addColumn<QString>("indexSuffix");
    QTest::addColumn<int>("reread");  // files indexed by reading them again: -1 for some
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QByteArray>("keepTags");

    const int tbi = int(OutputFiles::Index::Tbi);
    const int csi = int(OutputFiles::Index::Csi);
    // The last contig starts 1000000 before 2^29 and covers 3000000 positions, so it crosses the
    // limit of .tbi about a third of the way through.
    const qint64 pastTbi = (qint64(1) << 29) - 1000000;
    QTest::newRow("several contigs, REF and END spans") << tbi << 1LL << false << 0 << 0 << ".tbi" << 0 << 50000 << QByteArray();
    QTest::newRow("csi asked for") << csi << 1LL << false << 0 << 0 << ".csi" << 0 << 50000 << QByteArray();
    QTest::newRow("csi past 2^29, asked for") << csi << pastTbi << false << 0 << 0 << ".csi" << 0 << 50000 << QByteArray();
    // The run learns only in the last contig that .tbi will not do. What it built so far is for
    // the wrong format, so all five files are read again for .csi.
    QTest::newRow("csi past 2^29, found late") << tbi << pastTbi << false << 0 << 0 << ".csi" << 5 << 50000 << QByteArray();
    QTest::newRow("groups of two files") << tbi << 1LL << false << 2 << 0 << ".tbi" << 0 << 50000 << QByteArray();
    QTest::newRow("alt-only: each file its own lines") << tbi << 1LL << true << 0 << 0 << ".tbi" << 0 << 50000 << QByteArray();
    QTest::newRow("alt-only in groups, csi") << csi << pastTbi << true << 3 << 0 << ".csi" << 0 << 50000 << QByteArray();
    QTest::newRow("budget for a few: the rest read again") << tbi << 1LL << false << 0 << 500000 << ".tbi" << -1 << 50000 << QByteArray();
    QTest::newRow("budget for a few, groups, csi") << csi << pastTbi << true << 2 << 1800000 << ".csi" << -1 << 50000 << QByteArray();
    QTest::newRow("a buffer of several blocks") << tbi << 1LL << false << 0 << 0 << ".tbi" << 0 << 300000 << QByteArray();
    // A buffer of 40 bytes is shorter than the header lines and records, so index positions must
    // hold for lines that do not fit into it.
    QTest::newRow("lines longer than the buffer") << tbi << 1LL << false << 0 << 0 << ".tbi" << 0 << 40 << QByteArray();
    QTest::newRow("a buffer of a line or two, groups") << tbi << 1LL << true << 2 << 0 << ".tbi" << 0 << 100 << QByteArray();
    // Dropping END from INFO shortens the records, so the index has to follow the lines as written
    // and not as read.
    QTest::newRow("kept tags drop END: REF spans") << tbi << 1LL << false << 0 << 0 << ".tbi" << 0 << 50000
                                                   << QByteArray("INFO/DP,FMT/GT");
    // The last contig starts at 533860912 and ends before 536860912, which is 10000 short of 2^29.
    // An END adds 20000 to its POS, so near the contig's end it passes the limit while no POS
    // does.
    const qint64 endPastTbi = (qint64(1) << 29) - 3010000;  // only END= reaches past 2^29
    QTest::newRow("END past 2^29: csi") << tbi << endPastTbi << false << 0 << 0 << ".csi" << 5 << 50000
                                        << QByteArray();
    // The same input as in the row before, but the written lines have no END, so .tbi is enough
    // and nothing is read again.
    QTest::newRow("kept tags drop an END past 2^29: tbi") << tbi << endPastTbi << false << 0 << 0 << ".tbi" << 0
                                                          << 50000 << QByteArray("INFO/DP,FMT/GT");
    QTest::newRow("kept tags keep END") << csi << 1LL << false << 2 << 0 << ".csi" << 0 << 50000
                                        << QByteArray("INFO/END,FMT/GT");
}

// The index of every file of a run holds the bytes tabix makes of that
// file, whether it was built while writing or after.
void TestSplitRun::indexIsTabixs()
{
    QFETCH(int, index);
    QFETCH(qint64, lastStart);
    QFETCH(bool, altOnly);
    QFETCH(int, maxOpenSamples);
    QFETCH(int, indexMemory);
    QFETCH(QString, indexSuffix);
    QFETCH(int, reread);
    QFETCH(int, bufferSize);
    QFETCH(QByteArray, keepTags);

    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), indexFixture(lastStart));
    CountingIndexFileWriter writer;
    SplitRequest request = compressedOutput(OutputFiles::Index(index));
    request.lines.altOnly = altOnly;
    QByteArray offending;
    // The offending tag is not checked, as the row's list has to parse without a fault before the
    // run makes sense.
    request.rewrite.keepTags = !keepTags.isEmpty();
    if (request.rewrite.keepTags)
        QCOMPARE(int(KeptTags::parse(keepTags, request.rewrite.keptTags, offending)), int(KeepTagsFault::None));
    SplitLimits limits;
    limits.maxOpenSamples = maxOpenSamples;
    limits.indexMemory = size_t(indexMemory);
    limits.bufferSize = size_t(bufferSize);
    limits.threads = 3;
    limits.indexFileWriter = &writer;
    RunObserver observer;
    const SplitOutcome outcome = runSplit(QFile::encodeName(dir.filePath("in.vcf")),
                                          QFile::encodeName(dir.filePath("out")), observer, request, limits);
    QCOMPARE(int(outcome.status), int(SplitOutcome::Status::Done));
    QCOMPARE(int(outcome.notIndexed.kind), int(SplitOutcome::NotIndexed::Kind::None));
    QCOMPARE(outcome.indexPaths.size(), 5);
    // With a small budget the exact number depends on the sizes of the indexes, so it is enough
    // that some files were read again and some were not.
    if (reread >= 0) {
        QCOMPARE(writer.reread.load(), reread);
    } else {
        QVERIFY(writer.reread.load() > 0);
        QVERIFY(writer.reread.load() < 5);
    }
    // Together the two ways must cover each of the five files once, with none indexed twice or
    // left out.
    QCOMPARE(writer.saved.load() + writer.reread.load(), 5);

    // tabix puts its index beside the file it reads, so it works on copies in another directory
    // and cannot overwrite the indexes under test.
    QVERIFY(QDir().mkpath(dir.filePath("tabix")));
    QSet<QByteArray> lineSets;
    for (const QString name : {"A", "B", "C", "D", "E"}) {
        const QString ours = dir.filePath("out/" + name + ".vcf.gz");
        const QString copy = dir.filePath("tabix/" + name + ".vcf.gz");
        QVERIFY(QFile::copy(ours, copy));
        QStringList arguments{"-f", "-p", "vcf", copy};
        // tabix makes a .tbi unless told otherwise; `-C` asks it for .csi, to match what the run
        // has chosen.
        if (indexSuffix == ".csi")
            arguments.prepend("-C");
        QCOMPARE(runProgram(TABIX, arguments), QByteArray());
        const QByteArray theirs = readBgzfFile(QFile::encodeName(copy + indexSuffix));
        QVERIFY(!theirs.isEmpty());
        // Both index files are inflated before the comparison, so differences in how they were
        // compressed do not count.
        QVERIFY2(readBgzfFile(QFile::encodeName(ours + indexSuffix)) == theirs, qPrintable(name));
        // CHROM and POS of each line, up to the second tab, tell which lines a file has. With
        // altOnly the five samples must end up with five different sets; otherwise the row would
        // not test files with lines of their own.
        QByteArray positions;
        for (const QByteArray &line : readBgzfFile(QFile::encodeName(ours)).split('\n')) {
            if (!line.startsWith('#'))
                positions += line.left(line.indexOf('\t', line.indexOf('\t') + 1)) + '\n';
        }
        lineSets.insert(positions);
    }
    if (altOnly)
        QCOMPARE(lineSets.size(), 5);
}

void TestSplitRun::namesTheFileNotIndexed_data()
{
    QTest::addColumn<int>("indexMemory");  // bytes; 0: as a run has it
    QTest::addColumn<bool>("failRereading");
    QTest::addColumn<int>("failing");  // the n-th file written that way

    QTest::newRow("saved from memory: the third") << 0 << false << 3;
    // A budget of one byte holds no index, so every file goes the way of reading again and the
    // fourth such call is the fourth file.
    QTest::newRow("every file read again: the fourth") << 1 << true << 4;
    // A, B and D do not fit: the third read again is D, the first saved C.
    QTest::newRow("some read again: the third of them") << 500000 << true << 3;
    QTest::newRow("some read again: the first saved from memory") << 500000 << false << 1;
}

// The file whose index could not be written is the one the run names, in
// whichever way it was being indexed, and no index is left beside any file.
void TestSplitRun::namesTheFileNotIndexed()
{
    QFETCH(int, indexMemory);
    QFETCH(bool, failRereading);
    QFETCH(int, failing);

    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), indexFixture(1));
    FailingIndexFileWriter writer(failRereading, failing);
    SplitLimits limits;
    limits.indexMemory = size_t(indexMemory);
    // On one thread the files are indexed in a fixed order, so the n-th call is the same file each
    // time, and the writer's plain counter is used by one thread alone.
    limits.threads = 1;
    limits.indexFileWriter = &writer;
    RunObserver observer;
    const SplitOutcome outcome = runSplit(QFile::encodeName(dir.filePath("in.vcf")),
                                          QFile::encodeName(dir.filePath("out")), observer,
                                          compressedOutput(OutputFiles::Index::Tbi), limits);

    // The data files are complete, so the run counts as done and the failure shows only in
    // `notIndexed`.
    QCOMPARE(int(outcome.status), int(SplitOutcome::Status::Done));
    QVERIFY(!writer.failedFile.isEmpty());
    QCOMPARE(int(outcome.notIndexed.kind), int(SplitOutcome::NotIndexed::Kind::IndexFailed));
    QCOMPARE(outcome.notIndexed.file, writer.failedFile);
    QCOMPARE(outcome.notIndexed.code, ENOSPC);
    // Indexes written before the failure must be removed as well, so no file has an index while
    // another lacks one.
    QCOMPARE(QDir(dir.filePath("out")).entryList({"*.tbi"}, QDir::Files), QStringList());
    QCOMPARE(QDir(dir.filePath("out")).entryList({"*.vcf.gz"}, QDir::Files).size(), 5);
}

// A `spaceLeft` of -1 leaves the disk without a limit, and a `stopAtLine` of 0 means no stop. A
// pass has 3000 data lines, so 1700 falls into the first and 4500 into the second.
void TestSplitRun::filesSameForAnyThreadCount_data()
{
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<int>("maxOpenSamples");
    QTest::addColumn<int>("stopAtLine");
    QTest::addColumn<qint64>("spaceLeft");
    QTest::addColumn<bool>("altOnly");
    QTest::addColumn<bool>("ragged");  // every seventh line short of fields

    QTest::newRow("plain") << false << 0 << 0 << -1LL << false << false;
    QTest::newRow("compressed") << true << 0 << 0 << -1LL << false << false;
    QTest::newRow("plain, groups of 3") << false << 3 << 0 << -1LL << false << false;
    QTest::newRow("compressed, groups of 2") << true << 2 << 0 << -1LL << false << false;
    QTest::newRow("compressed, stopped in the first pass") << true << 0 << 1700 << -1LL << false << false;
    QTest::newRow("plain, groups, stopped in the second pass") << false << 4 << 4500 << -1LL << false << false;
    QTest::newRow("compressed, write error") << true << 0 << 0 << 60000LL << false << false;
    QTest::newRow("plain, groups, write error") << false << 3 << 0 << 200000LL << false << false;
    QTest::newRow("plain, --alt-only, ragged lines") << false << 0 << 0 << -1LL << true << true;
    QTest::newRow("plain, groups of 3, ragged lines") << false << 3 << 0 << -1LL << false << true;
    QTest::newRow("compressed, --alt-only, ragged lines") << true << 0 << 0 << -1LL << true << true;
}

namespace {

// Every seventh data line cut after a field, each time another (none to all
// but one kept).
QByteArray withRaggedLines(const QByteArray &vcf)
{
    QList<QByteArray> lines = vcf.split('\n');
    int dataLine = 0;
    for (QByteArray &line : lines) {
        // The counter moves only for data lines, because the earlier conditions end the test for
        // empty and header lines.
        if (line.isEmpty() || line.startsWith('#') || ++dataLine % 7 != 0)
            continue;
        int tab = -1;
        for (int kept = 0; kept < fixedColumns + (dataLine / 7) % 7; ++kept)
            tab = line.indexOf('\t', tab + 1);
        line.truncate(tab);
    }
    return lines.join('\n');
}

} // namespace

// However many threads write, each file gets the same bytes, and a stop or a
// write error ends the run in the same place.
void TestSplitRun::filesSameForAnyThreadCount()
{
    QFETCH(bool, compressed);
    QFETCH(int, maxOpenSamples);
    QFETCH(int, stopAtLine);
    QFETCH(qint64, spaceLeft);
    QFETCH(bool, altOnly);
    QFETCH(bool, ragged);

    const QByteArray made = makeVcf(sampleNames(7), 3000);
    const QByteArray input = ragged ? withRaggedLines(made) : made;
    SplitRequest request;
    request.output.format = compressed ? OutputFiles::Format::Compressed : OutputFiles::Format::Plain;
    request.output.index = OutputFiles::Index::None;
    request.lines.altOnly = altOnly;
    FileContents first;
    SplitOutcome firstOutcome;
    // The run on one thread comes first and gives the files and the outcome for the others to
    // match.
    for (const int threads : {1, 2, 3, 8}) {
        MemoryFileSystem fileSystem;
        fileSystem.files.insert("/mem/in.vcf", input);
        fileSystem.spaceLeft = spaceLeft;
        SplitLimits limits;
        limits.fileSystem = &fileSystem;
        limits.threads = threads;
        limits.maxOpenSamples = maxOpenSamples;
        // Small chunks and buffers make the threads hand over work many times, even with this
        // small input.
        limits.chunkSize = 4096;
        limits.bufferSize = 8192;
        int asked = 0;
        RunObserver observer;
        // The stop depends on how often the run has asked and not on time, so it falls at the same
        // point for any number of threads. `asked` starts from 0 for each run.
        observer.onStopRequest = [&asked, stopAtLine] { return stopAtLine > 0 && ++asked >= stopAtLine; };
        const SplitOutcome outcome = runSplit("/mem/in.vcf", QByteArray(), observer, request, limits);
        const FileContents files = fileSystem.filesIn("/mem/in.vcf_samples");
        if (threads == 1) {
            first = files;
            firstOutcome = outcome;
            const auto expected = spaceLeft >= 0 ? SplitOutcome::Status::Failed
                : stopAtLine > 0                 ? SplitOutcome::Status::Stopped
                                                 : SplitOutcome::Status::Done;
            QCOMPARE(int(outcome.status), int(expected));
            // A write error leaves no files at all, while a stopped or finished run must have
            // some; otherwise the comparisons below would compare nothing.
            QCOMPARE(files.isEmpty(), spaceLeft >= 0);
            continue;
        }
        QCOMPARE(int(outcome.status), int(firstOutcome.status));
        QCOMPARE(int(outcome.failure.kind), int(firstOutcome.failure.kind));
        QCOMPARE(outcome.atStop.complete, firstOutcome.atStop.complete);
        QCOMPARE(outcome.atStop.partialLines, firstOutcome.atStop.partialLines);
        // The names are compared first, because value() would give an empty array for a name that
        // the reference run lacks.
        QCOMPARE(files.keys(), first.keys());
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QVERIFY2(it.value() == first.value(it.key()), qPrintable(QStringLiteral("%1 threads: %2").arg(threads).arg(QString::fromUtf8(it.key()))));
    }
}

void TestSplitRun::keepsNamesApartOnCaseInsensitiveFileSystems()
{
    MemoryFileSystem fileSystem;
    fileSystem.caseInsensitive = true;
    const RunFacts facts = factsOf(runInMemory(fileSystem, makeVcf({"a", "A", "a_2"}, 2), SplitLimits()));

    QCOMPARE(facts, doneFacts(3));
    const auto files = fileSystem.filesIn("/mem/in.vcf_samples");
    // `A` clashes with a.vcf when case does not count and becomes A_2, which in turn takes the
    // name of the sample a_2, so that one becomes a_2_2. Upper case sorts first in the keys.
    QCOMPARE(files.keys(), QByteArrayList({"A_2.vcf", "a.vcf", "a_2_2.vcf"}));
    QVERIFY(files.value("A_2.vcf").contains("FORMAT\tA\n"));
    QVERIFY(files.value("a_2_2.vcf").contains("FORMAT\ta_2\n"));
}

// `atRead` is the number of the read at which the file changes and `newSize` its length in bytes
// from then on.
void TestSplitRun::failsWhenInputChanges_data()
{
    QTest::addColumn<int>("maxOpenSamples");
    QTest::addColumn<int>("atRead");
    QTest::addColumn<int>("newSize");

    // Reads of 1 KiB: the header takes the first few, a pass about 25.
    QTest::newRow("grows during the only pass") << 0 << 10 << 40000;
    QTest::newRow("shrinks during the only pass") << 0 << 10 << 15000;
    QTest::newRow("grows between passes") << 1 << 30 << 40000;
    QTest::newRow("shrinks during a later pass") << 1 << 40 << 12000;
}

// Passes over an input that changed would give samples different lines, and
// one pass over it would end in a cut line: neither may look done.
void TestSplitRun::failsWhenInputChanges()
{
    QFETCH(int, maxOpenSamples);
    QFETCH(int, atRead);
    QFETCH(int, newSize);

    const QByteArray input = makeVcf({"A", "B", "C"}, 600);
    MemoryFileSystem fileSystem;
    fileSystem.changingRead = atRead;
    // A smaller size cuts the input wherever that falls; a larger one adds a copy of its own tail,
    // so the file still ends in an LF and does not look cut off.
    fileSystem.change = [&input, newSize](QByteArray &file) {
        file = newSize < input.size() ? input.left(newSize) : input + input.right(newSize - input.size());
    };
    SplitLimits settings;
    settings.chunkSize = 1024;
    settings.maxOpenSamples = maxOpenSamples;
    const RunRecord run = runInMemory(fileSystem, input, settings);

    QCOMPARE(run.startedSamples, 3);
    QCOMPARE(run.outcome.status, SplitOutcome::Status::Failed);
    QCOMPARE(run.outcome.failure.kind, Failure::Kind::ReadInput);
    // A shortened file can also end inside a line, but the change of the input is what the run
    // must report.
    QCOMPARE(run.outcome.failure.code, int(InputChanged));
    QCOMPARE(fileSystem.files.keys(), QByteArrayList({"/mem/in.vcf"}));
    QCOMPARE(fileSystem.directories.values(), QByteArrayList({"/mem"}));
    QCOMPARE(fileSystem.openCount(), 0);
}

void TestSplitRun::failsCleanlyWhenRunThrows_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<Failure>("failure");  // its kind and code

    QTest::newRow("an allocation fails") << "allocation" << failureOf(Failure::Kind::OutOfMemory, 0);
    QTest::newRow("the writer thread cannot start") << "thread" << failureOf(Failure::Kind::NoThread, EAGAIN);
}

void TestSplitRun::failsCleanlyWhenRunThrows()
{
    QFETCH(QString, fault);
    QFETCH(Failure, failure);

    MemoryFileSystem fileSystem;
    pthread_attr_t defaults;
    // The defaults are those of the whole process, so they are saved here and put back after the
    // run.
    QCOMPARE(pthread_getattr_default_np(&defaults), 0);
    if (fault == "allocation") {
        fileSystem.throwingRead = 8;
    } else {
        // No address space holds a stack this large, so the thread cannot start.
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, size_t(1) << 44);
        QCOMPARE(pthread_setattr_default_np(&huge), 0);
        pthread_attr_destroy(&huge);
    }
    SplitLimits settings;
    settings.chunkSize = 1024;
    const RunRecord run = runInMemory(fileSystem, makeVcf({"A", "B", "C"}, 300), settings);
    // This comes before any comparison, since a failing QCOMPARE returns at once and no later test
    // could then start a thread.
    pthread_setattr_default_np(&defaults);
    pthread_attr_destroy(&defaults);

    QCOMPARE(factsOf(run), failedFacts(failure.kind, 3));
    QCOMPARE(run.outcome.failure.code, failure.code);
    QCOMPARE(fileSystem.files.keys(), QByteArrayList({"/mem/in.vcf"}));
    QCOMPARE(fileSystem.directories.values(), QByteArrayList({"/mem"}));
    QCOMPARE(fileSystem.openCount(), 0);
}

void TestSplitRun::refusesSampleFileReplacedBetweenPasses_data()
{
    QTest::addColumn<bool>("symbolicLink");

    QTest::newRow("a symbolic link") << true;
    QTest::newRow("another file") << false;
}

// One sample a pass: B's file is reopened in the second pass, after something
// took its place during the first. Nothing may reach the other file.
void TestSplitRun::refusesSampleFileReplacedBetweenPasses()
{
    QFETCH(bool, symbolicLink);

    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), makeVcf({"A", "B"}, 50));
    const QByteArray victim = QFile::encodeName(dir.filePath("victim"));
    writeFile(dir.filePath("victim"), "keep\n");
    const QByteArray sampleFile = QFile::encodeName(dir.filePath("in.vcf_samples/B.vcf"));
    bool replaced = false;
    RunObserver report;
    // The first request comes while A is being written. B's file exists by then but is closed, as
    // only one sample is open at a time, so it can be swapped. The stop itself is never asked for.
    report.onStopRequest = [&] {
        if (!replaced) {
            replaced = true;
            // The original is moved and not deleted, so the path now leads to a different file
            // although the old one still exists.
            rename(sampleFile.constData(), (sampleFile + ".moved").constData());
            if (symbolicLink)
                symlink(victim.constData(), sampleFile.constData());
            else
                writeFile(QFile::decodeName(sampleFile), "");
        }
        return false;
    };
    SplitLimits settings;
    settings.maxOpenSamples = 1;
    runSplit(QFile::encodeName(dir.filePath("in.vcf")), QByteArray(), report, SplitRequest(), settings);

    QVERIFY(replaced);
    // The run has to notice by itself that the path no longer names the file it created, and fail
    // instead of appending to it.
    QCOMPARE(factsOf(report.record), failedFacts(Failure::Kind::SampleFileReplaced, 2));
    QCOMPARE(report.record.outcome.failure.path, sampleFile);
    QCOMPARE(readDirectory(dir.path()).value("victim"), QByteArray("keep\n"));
    // A's file was complete after the first pass, but the failure of B must remove it too.
    QCOMPARE(QFileInfo::exists(dir.filePath("in.vcf_samples/A.vcf")), false);
}

void TestSplitRun::reportsProgressOverAllPasses_data()
{
    QTest::addColumn<int>("maxOpenSamples");
    QTest::addColumn<int>("stopAtLine");
    QTest::addColumn<bool>("compressed");

    QTest::newRow("one pass") << 0 << 0 << false;
    QTest::newRow("a pass per sample") << 1 << 0 << false;
    QTest::newRow("two samples a pass") << 2 << 0 << false;
    // Each pass has 2000 data lines, so the 3000th request falls into the second one.
    QTest::newRow("stopped in the second pass") << 1 << 3000 << false;
    QTest::newRow("compressed input, a pass per sample") << 1 << 0 << true;
}

// Reads of 64 bytes make thousands of chunks, each a chance to report.
void TestSplitRun::reportsProgressOverAllPasses()
{
    QFETCH(int, maxOpenSamples);
    QFETCH(int, stopAtLine);
    QFETCH(bool, compressed);

    // A compressed input counts its compressed bytes.
    const QByteArray input = compressed ? gzipped(makeVcf({"A", "B", "C"}, 2000)) : makeVcf({"A", "B", "C"}, 2000);
    MemoryFileSystem fileSystem;
    fileSystem.files.insert("/mem/in.vcf", input);
    QList<qint64> done;
    int stopChecks = 0;
    RunObserver report;
    report.onStopRequest = [&] { return stopAtLine > 0 && ++stopChecks >= stopAtLine; };
    report.onProgress = [&](qint64 bytesDone, qint64 bytesTotal) {
        // A QCOMPARE inside the lambda returns only from the lambda, but QtTest still records the
        // failure for the row.
        QCOMPARE(bytesTotal, qint64(input.size()));
        done.append(bytesDone);
    };
    SplitLimits settings;
    settings.fileSystem = &fileSystem;
    settings.chunkSize = 64;
    settings.maxOpenSamples = maxOpenSamples;
    QElapsedTimer elapsed;
    elapsed.start();
    runSplit("/mem/in.vcf", QByteArray(), report, SplitRequest(), settings);
    const qint64 milliseconds = elapsed.elapsed();

    QVERIFY(!done.isEmpty());
    // The bytes done must rise strictly over all passes together: no repeated value, and no fall
    // back to 0 when a pass starts again at the top of the input.
    for (qsizetype i = 1; i < done.size(); ++i)
        QVERIFY2(done.at(i) > done.at(i - 1), qPrintable(QStringLiteral("at %1").arg(i)));
    // A stopped run must not report the whole input as done, while a finished one has to end on
    // exactly its size.
    if (stopAtLine > 0)
        QVERIFY(done.last() < input.size());
    else
        QCOMPARE(done.last(), qint64(input.size()));
    // One at the start, one at the end, and at most one each tenth of a second between.
    QVERIFY2(done.size() <= 2 + milliseconds / 100 + 1, qPrintable(QString::number(done.size())));
}

void TestSplitRun::notesRaggedLinesOnce_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("maxOpenSamples");
    QTest::addColumn<qint64>("raggedLines");
    QTest::addColumn<qint64>("firstRaggedLine");

    // makeVcf: two header lines and the column line, so data line k is line 3 + k.
    const QByteArray whole = makeVcf({"A", "B", "C"}, 300);
    QTest::newRow("none") << whole << 0 << 0LL << 0LL;
    QTest::newRow("a short last line") << whole.chopped(8) + '\n' << 0 << 1LL << 303LL;
    QByteArrayList lines = whole.split('\n');
    lines[101].truncate(lines[101].lastIndexOf('\t'));
    lines[202].append("\textra");
    const QByteArray shortAndLong = lines.join('\n');
    QTest::newRow("short and long, one sample a pass")
        << shortAndLong << 1 << 2LL << 102LL;
}

// Counted in the first pass only, whatever the number of passes.
void TestSplitRun::notesRaggedLinesOnce()
{
    QFETCH(QByteArray, input);
    QFETCH(int, maxOpenSamples);
    QFETCH(qint64, raggedLines);
    QFETCH(qint64, firstRaggedLine);

    MemoryFileSystem fileSystem;
    SplitLimits settings;
    settings.maxOpenSamples = maxOpenSamples;
    // One sample a pass means three passes here. Counting in each of them would give 6 instead of
    // the 2 that are expected.
    QCOMPARE(factsOf(runInMemory(fileSystem, input, settings)), doneFacts(3, raggedLines, firstRaggedLine));
}

QTEST_GUILESS_MAIN(TestSplitRun)
#include "tst_splitrun.moc"
