// Where a stop leaves the files, told alike by the "Stopped" line, the JSON
// and the note left in the folder, and each of them as the files show it:
// stops in a pass, at a pass boundary, in the index step, after the last
// line, in group mode under a low open-file limit.

#include "memoryfilesystem.h"
#include "outcomejson.h"
#include "splittesting.h"
#include "splittexts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atomic>

namespace {

// Each value is set off by a different hook in tellWhatTheFilesHold; a new one needs a hook there
// as well as a row.
enum class StopAt { FirstLine, After5000LinesOfPass, PassBoundary, IndexStep, AfterLastLine };

// More than the 5000 lines at which a stop is made, so such a stop leaves files that are cut
// short.
constexpr int dataLines = 6000;

// Names a stop note must not take the place of.
const QStringList samples{"A", "STOPPED", "STOPPED.txt", "summary.tsv", "E", "F"};

// The names follow the order of samples, which is the order the files are written in and the one
// filesAtStopShown judges.
QByteArrayList sampleFiles(bool compressed)
{
    QByteArrayList names;
    for (const QString &sample : samples)
        names.append(sample.toUtf8() + (compressed ? ".vcf.gz" : ".vcf"));
    return names;
}

// Newlines less header lines: "\n#" finds each header line but one at the very start, which is
// subtracted apart. A text of two header and two data lines has 4 - 1 - 1 = 2; an empty file has
// 0.
qint64 dataLinesOf(const QByteArray &file, bool compressed)
{
    const QByteArray text = compressed ? inflateBgzf(file) : file;
    return text.count('\n') - text.count("\n#") - (text.startsWith('#') ? 1 : 0);
}

QString joined(const QList<qint64> &numbers)
{
    QStringList texts;
    for (const qint64 number : numbers)
        texts.append(QString::number(number));
    return texts.join(' ');
}

// The order is that of the files column, and jsonCounts has to keep it too, since the lists are
// compared place by place.
QList<int> counts(const FilesAtStop &files)
{
    return {files.complete, files.partial, int(files.partialLines), files.empty};
}

QList<int> jsonCounts(const QJsonObject &stop)
{
    return {stop.value("completeFiles").toInt(), stop.value("partialFiles").toInt(),
            stop.value("partialLines").toInt(), stop.value("emptyFiles").toInt()};
}

} // namespace

// QFETCH and addColumn carry the enum in a QVariant, which needs this declaration, outside any
// namespace and before its first use.
Q_DECLARE_METATYPE(StopAt)

class TestStops : public QObject
{
    Q_OBJECT

private slots:
    void tellWhatTheFilesHold_data();
    void tellWhatTheFilesHold();
    void failWithoutTheirNoteLeavingNothing();
};

void TestStops::tellWhatTheFilesHold_data()
{
    QTest::addColumn<StopAt>("stopAt");
    QTest::addColumn<int>("pass");        // the pass of the stop; at a boundary, the one that would begin
    // A limit of 3 leaves room for two sample files beside the input, so the six samples take
    // three passes.
    QTest::addColumn<int>("openLimit");   // open files allowed, the input's included; 0: any
    QTest::addColumn<bool>("compressed");  // and indexed
    QTest::addColumn<QList<int>>("files"); // complete, partial, partial lines, empty
    QTest::addColumn<QString>("stopped");

    QTest::newRow("at the first line") << StopAt::FirstLine << 1 << 0 << false << QList<int>{0, 0, 0, 6}
                                       << "Stopped: the files hold the first 0 data lines";
    QTest::newRow("in a pass") << StopAt::After5000LinesOfPass << 1 << 0 << false << QList<int>{0, 6, 5000, 0}
                               << "Stopped: the files hold the first 5000 data lines";
    QTest::newRow("in a pass, compressed") << StopAt::After5000LinesOfPass << 1 << 0 << true
                                           << QList<int>{0, 6, 5000, 0}
                                           << "Stopped: the files hold the first 5000 data lines; no indexes were made";
    // Two sample files open at once: passes of two samples.
    QTest::newRow("in the second pass, low open-file limit")
        << StopAt::After5000LinesOfPass << 2 << 3 << false << QList<int>{2, 2, 5000, 2}
        << "Stopped: 2 files are complete, 2 hold the first 5000 data lines, 2 hold none";
    // The stop comes before pass 2 begins: the two files of pass 1 are complete and the other four
    // have no data lines.
    QTest::newRow("at a pass boundary, low open-file limit")
        << StopAt::PassBoundary << 2 << 3 << false << QList<int>{2, 0, 0, 4}
        << "Stopped: 2 files are complete, 4 hold none";
    QTest::newRow("at the last pass boundary, low open-file limit")
        << StopAt::PassBoundary << 3 << 3 << false << QList<int>{4, 0, 0, 2}
        << "Stopped: 4 files are complete, 2 hold none";
    QTest::newRow("at a pass boundary, compressed, low open-file limit")
        << StopAt::PassBoundary << 2 << 3 << true << QList<int>{2, 0, 0, 4}
        << "Stopped: 2 files are complete, 4 hold none; no indexes were made";
    // The lines were all written before indexing began, so the files count as complete and only
    // the indexes are missing.
    QTest::newRow("in the index step") << StopAt::IndexStep << 1 << 0 << true << QList<int>{6, 0, 0, 0}
                                       << "Stopped: the files are complete; no indexes were kept";
    QTest::newRow("after the last line, low open-file limit")
        << StopAt::AfterLastLine << 3 << 3 << false << QList<int>{6, 0, 0, 0} << "Stopped: the files are complete";
}

void TestStops::tellWhatTheFilesHold()
{
    QFETCH(StopAt, stopAt);
    QFETCH(int, pass);
    QFETCH(int, openLimit);
    QFETCH(bool, compressed);
    QFETCH(QList<int>, files);
    QFETCH(QString, stopped);

    MemoryFileSystem fileSystem;
    fileSystem.files.insert("/mem/in.vcf", makeVcf(samples, dataLines));
    fileSystem.openLimit = openLimit;
    // For FirstLine the flag is up before the run starts; the other cases raise it from a hook on
    // the way.
    std::atomic<bool> stop{stopAt == StopAt::FirstLine};
    // Pass 1 needs no rewind, so the rewind before pass N is number N - 1: a stop at pass 3 waits
    // for the second.
    fileSystem.rewinding = [&](int rewinds) {
        if (stopAt == StopAt::PassBoundary && rewinds == pass - 1)
            stop = true;
    };
    int fiveThousands = 0;
    RunObserver observer;
    observer.onLinesDone = [&](qint64 lines, int) {
        // The line count starts again in each pass, so 5000 is met once in each. The counter goes
        // up only then, and for pass 2 the stop waits for the second time.
        if (stopAt == StopAt::After5000LinesOfPass && lines == 5000 && ++fiveThousands == pass)
            stop = true;
    };
    observer.onProgress = [&](qint64 done, qint64 total) {
        if (stopAt == StopAt::AfterLastLine && done == total)
            stop = true;
    };
    observer.onStopRequest = [&] { return stop.load(); };
    std::atomic<bool> indexesStop{false};
    // In the index case the writer raises the flag the run asks about; otherwise it gets a flag
    // that nothing reads, and the run is not stopped by it.
    StoppingIndexFileWriter indexFileWriter(fileSystem, stopAt == StopAt::IndexStep ? stop : indexesStop);
    SplitLimits limits;
    limits.fileSystem = &fileSystem;
    limits.indexFileWriter = &indexFileWriter;
    limits.threads = 1;
    SplitRequest request;
    request.report.stopNote = stopNoteText;
    if (compressed) {
        request.output.format = OutputFiles::Format::Compressed;
        request.output.index = OutputFiles::Index::Tbi;
    }
    // With no folder given, the run makes in.vcf_samples beside the input.
    const SplitOutcome outcome = runSplit("/mem/in.vcf", QByteArray(), observer, request, limits);

    QCOMPARE(outcome.status, SplitOutcome::Status::Stopped);
    FileContents written = fileSystem.filesIn("/mem/in.vcf_samples");
    // The note and the sample files are taken out one by one, so whatever remains is something a
    // stopped run should not leave, such as an index.
    const QByteArray note = written.take("STOPPED.txt");
    QList<qint64> lines;
    for (const QByteArray &name : sampleFiles(compressed))
        lines.append(dataLinesOf(written.take(name), compressed));
    QCOMPARE(written.keys(), QByteArrayList());
    const FilesAtStop shown = filesAtStopShown(lines, dataLines);
    // A negative count means the files do not run from complete through partial to empty, so no
    // stop text could describe them.
    QVERIFY2(shown.complete >= 0, qPrintable("files out of order: " + joined(lines)));
    QCOMPARE(counts(shown), files);
    // The counts read from the files themselves are the measure; the outcome, the JSON and the
    // note are each held against them or the row's text.
    QCOMPARE(counts(outcome.atStop), counts(shown));
    const QJsonObject told =
        QJsonDocument::fromJson(outcomeJson(request, outcome, 0)).object().value("stop").toObject();
    QCOMPARE(jsonCounts(told), counts(shown));
    QCOMPARE(stoppedText(request, outcome), stopped);
    QCOMPARE(told.value("text").toString(), stopped);
    QCOMPARE(told.value("note").toString(), QStringLiteral("STOPPED.txt"));
    QCOMPARE(stopNoteLine(note), stopped);
}

// A stopped run whose note cannot be written fails as any write does, and
// what it made goes: no folder of files that nothing marks as cut short.
void TestStops::failWithoutTheirNoteLeavingNothing()
{
    MemoryFileSystem fileSystem;
    fileSystem.files.insert("/mem/in.vcf", makeVcf(samples, dataLines));
    // The sample files are created first, the note last.
    fileSystem.failingCreate = int(samples.size()) + 1;
    // With six samples the seventh create fails, as on a full disk, and that one is the note.
    fileSystem.createError = ENOSPC;
    RunObserver observer;
    observer.onStopRequest = [] { return true; };
    SplitLimits limits;
    limits.fileSystem = &fileSystem;
    SplitRequest request;
    request.report.stopNote = stopNoteText;
    const SplitOutcome outcome = runSplit("/mem/in.vcf", QByteArray(), observer, request, limits);

    // The failed write outweighs the stop, so the status is Failed and the path names the note.
    QCOMPARE(outcome.status, SplitOutcome::Status::Failed);
    QCOMPARE(outcome.failure.kind, Failure::Kind::Write);
    QCOMPARE(outcome.failure.path, QByteArray("/mem/in.vcf_samples/STOPPED.txt"));
    QCOMPARE(outcome.directory, QByteArray());
    // The sample files already made are removed and the input is left in place.
    QCOMPARE(fileSystem.files.keys(), QByteArrayList{"/mem/in.vcf"});
    QVERIFY(!fileSystem.directories.contains("/mem/in.vcf_samples"));
}

QTEST_GUILESS_MAIN(TestStops)
#include "tst_stops.moc"
