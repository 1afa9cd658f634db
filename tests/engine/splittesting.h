#ifndef SPLITTESTING_H
#define SPLITTESTING_H

#include "indexfilewriter.h"
#include "split.h"

#include <QByteArray>
#include <QObject>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <functional>
#include <utility>

// File name -> bytes, for every file in a directory. Names are kept as bytes:
// sample names need not be valid in any encoding.
using FileContents = QMap<QByteArray, QByteArray>;

void writeFile(const QString &path, const QByteArray &bytes);
FileContents readDirectory(const QString &path);
FileContents readDirectory(const QByteArray &path);
// Empties and removes a directory whose file names Qt may not round-trip.
void removeDirectory(const QString &path);
void removeDirectory(const QByteArray &path);

// What a BGZF file holds: null unless every block is whole and the file ends
// with BGZF's end-of-file block. From bytes (with zlib) or a file (with htslib).
QByteArray inflateBgzf(const QByteArray &bytes);
QByteArray readBgzfFile(const QByteArray &path);
// One gzip member; each part but the last ends in a sync flush, so a reader
// can decompress it all before the next part arrives.
QList<QByteArray> gzipParts(const QList<QByteArray> &parts);
QByteArray gzipped(const QByteArray &data);

// A program's stdout, or "failed: " and its stderr when it does not exit with
// 0; run in directory when given, with the file input fed to it through a pipe.
QByteArray programOutput(const QString &program, const QStringList &arguments, const QString &directory = QString(),
                         const QString &input = QString());

// A finished program's exit code (-1 when it crashed or hung) and output,
// run as programOutput() runs it.
struct ProgramRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
ProgramRun programRun(const QString &program, const QStringList &arguments, const QString &directory = QString(),
                      const QString &input = QString());
// Its stdout, or "failed: " and its stderr, as programOutput() tells it.
QByteArray outputOrFailure(const ProgramRun &run);

// Each linesDone() of a run: lines, samples.
using LinesDone = QList<std::pair<qint64, int>>;

// What a run of request told, as facts: the samples it started with and
// their files (-1: it did not start), each linesDone() (lines, samples), and
// how it ended.
struct RunRecord
{
    SplitRequest request;
    int startedSamples = -1;
    int startedFiles = -1;
    LinesDone linesDone;
    SplitOutcome outcome;
};

// Splits input on the real file system, beside it or into outputDirectory
// when given, with the request's other parts.
RunRecord splitOnDisk(const QString &input, const QString &outputDirectory = QString(),
                      SplitRequest request = SplitRequest());

// The facts a run's messages tell: the samples it started with, its
// linesDone() reports, how it ended, and what its notes tell (the input's
// contigs only beside the regions' it lacks).
struct RunFacts
{
    int samples = -1;
    LinesDone linesDone;
    SplitOutcome::Status status = SplitOutcome::Status::Done;
    Failure::Kind failure = Failure::Kind::None;
    qint64 raggedLines = 0;
    qint64 firstRaggedLine = 0;
    SplitOutcome::NotIndexed::Kind notIndexed = SplitOutcome::NotIndexed::Kind::None;
    QList<QByteArray> absentContigs;
    QList<QByteArray> inputContigs;
    QList<std::pair<QByteArray, QByteArray>> unfitIndexes;

    bool operator==(const RunFacts &other) const;
};
RunFacts factsOf(const RunRecord &record);
// Done with that many samples, and ragged lines from firstRaggedLine on.
RunFacts doneFacts(int samples, qint64 raggedLines = 0, qint64 firstRaggedLine = 0);
RunFacts doneFacts(int samples, const LinesDone &linesDone);
// Failed with kind, after starting with that many samples (-1: before).
RunFacts failedFacts(Failure::Kind kind, int samples = -1);
// For QCOMPARE.
char *toString(const RunFacts &facts);
Q_DECLARE_METATYPE(RunFacts)
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(Failure::Kind)

// A run's events, recorded as facts, with the stop and the progress left to
// the test.
class RunObserver : public SplitObserver
{
public:
    RunRecord record;
    std::function<void(qint64 lines, int sampleCount)> onLinesDone;
    std::function<bool()> onStopRequest;
    std::function<void(qint64, qint64)> onProgress;

    bool stopRequested() override { return onStopRequest && onStopRequest(); }
    void started(int sampleCount, int fileCount) override
    {
        record.startedSamples = sampleCount;
        record.startedFiles = fileCount;
    }
    void linesDone(qint64 lines, int sampleCount) override;
    void progressed(qint64 done, qint64 total) override
    {
        if (onProgress)
            onProgress(done, total);
    }
};

// Splits input with splitVcf(), the outcome kept in the observer's record
// too. The request's paths and limits are the arguments'.
SplitOutcome runSplit(const QByteArray &input, const QByteArray &outputDirectory, RunObserver &observer,
                      SplitRequest request = SplitRequest(), const SplitLimits &limits = SplitLimits());

// htslib indexes files on disk only: in memory, indexing fails.
class NoIndexFileWriter final : public IndexFileWriter
{
public:
    int writeFromFile(const QByteArray &, const QByteArray &, bool) override { return -ENOTSUP; }
    int writeFromMemory(InMemoryIndex &, const QByteArray &, const std::vector<std::string> &) override
    {
        return -ENOTSUP;
    }
};

class MemoryFileSystem;

// Splits `input`, stored in memory as /mem/in.vcf, with the given settings
// (their file system is set to `fileSystem`, their index writer to a
// NoIndexFileWriter unless given), into outputDirectory when given.
RunRecord runInMemory(MemoryFileSystem &fileSystem, const QByteArray &input, SplitLimits settings);
RunRecord runInMemory(MemoryFileSystem &fileSystem, const QByteArray &input, SplitLimits settings,
                      const SplitRequest &request, const QByteArray &outputDirectory = QByteArray());
// A run as the user is told it: its events, then its end but the failure's
// detail and the need of another folder; a stop told as done.
QStringList messagesOf(const RunRecord &record);

// Plain files whatever the input: a compressed input gives compressed files
// unless told otherwise.
SplitRequest plainOutput();

// A small VCF with the given column names after the nine fixed ones and
// `lines` data lines; every value tells its line and sample apart.
QByteArray makeVcf(const QStringList &samples, int lines);

// A VCF's non-empty lines but those that start with prefix, each ended by LF.
QByteArray linesWithout(const QByteArray &vcf, const QByteArray &prefix);
// The samples a VCF's column line names, in its order.
QStringList samplesOnColumnLine(const QByteArray &vcf);
// vcf as bcftools view writes it back (its floats, its missing subfields),
// written as ours.vcf into directory; or "failed: ...".
QByteArray asBcftoolsReads(const QString &directory, const QByteArray &vcf);
QStringList sampleNames(int count);

// The "Stopped: ..." line of a stop note (stopNoteName) whose first line
// tells a stop of the last minute as the note does; otherwise what is wrong.
QString stopNoteLine(const QByteArray &note);

// Where files that hold these data lines of allLines, in the plan's order,
// show a stop left them: some complete, then some holding the same first
// lines, then some empty; complete -1 when they show no such order.
FilesAtStop filesAtStopShown(const QList<qint64> &lines, qint64 allLines);

// A VCF's column line and records: what two tools that write different
// ## lines must agree on.
QByteArray columnLineAndRecords(const QByteArray &vcf);

#endif // SPLITTESTING_H
