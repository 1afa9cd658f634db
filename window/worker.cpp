/*
 * Runs one split on the thread the worker lives on: the observer turns the callbacks of splitVcf()
 * into signals, and tell() does the same for the texts of the outcome. The setters write plain
 * fields without a lock, so they must be done before process() starts. Only the two stop flags are
 * shared with other threads during a run, and the mutex guards them.
 */
#include "worker.h"

#include "openfilelimit.h"
#include "splittexts.h"

#include <QFile>
#include <QMutexLocker>

// The run's events as the Worker's signals.
class Worker::Observer final : public SplitObserver
{
public:
    explicit Observer(Worker &worker) : worker(worker) {}

    bool stopRequested() override { return worker.isStopRequested(); }
    void started(int sampleCount, int fileCount) override
    {
        emit worker.sendProgressMsg(startedText(sampleCount, fileCount));
    }
    void linesDone(qint64 lines, int sampleCount) override
    {
        emit worker.sendProgressMsg(linesDoneText(lines, sampleCount));
    }
    void progressed(qint64 done, qint64 total) override { emit worker.progressed(done, total); }
    void directoryCreated(const QByteArray &path) override { emit worker.sampleFolderCreated(path); }

private:
    Worker &worker;
};

Worker::Worker()
    : QObject(nullptr)
    , stopRequested(false)
    , stopReported(false)
{
}

Worker::~Worker() = default;

void Worker::setFileName(const QString &name)
{
    filePath = QFile::encodeName(name);
}

void Worker::setOutputDirectory(const QByteArray &path)
{
    outputDirectory = path;
}

void Worker::setRequest(const SplitRequest &request)
{
    // The paths in it don't matter, as splitFile() overwrites them, so the setters can come in any
    // order.
    this->request = request;
}

// Call it directly: splitVcf() keeps the worker's thread busy, so a queued call would arrive only
// after the run.
void Worker::requestStop()
{
    QMutexLocker locker(&mutex);
    stopRequested = true;
}

void Worker::requestReportedStop()
{
    // One lock for both flags, so a run that sees this stop also finds it reported.
    QMutexLocker locker(&mutex);
    stopRequested = true;
    stopReported = true;
}

void Worker::process()
{
    splitFile();
    emit finished();
}

void Worker::splitFile()
{
    raiseOpenFileLimit();
    Observer observer(*this);
    request.inputPath = filePath;
    request.outputDirectory = outputDirectory;
    // Closing the window mid-run stops it too: its folder says so.
    request.report.stopNote = stopNoteText;
    const SplitOutcome outcome = splitVcf(request, observer);
    // A stop the window asked for without telling (it is closing) ends as done.
    for (const OutcomeText &text : outcomeTexts(request, outcome, isStopReported()))
        tell(text);
    if (!outcome.files.isEmpty())
        emit filesWritten(outcome.files, outcome.countedSamples);
    if (keptFiles(outcome))
        emit filesKept();
}

// Each text as its signal, and as the status message where it is one.
void Worker::tell(const OutcomeText &text)
{
    using Kind = OutcomeText::Kind;
    // A return skips the status message and a break goes on to it, so a warning is sent twice: as
    // sendWarning(), then as plain progress.
    switch (text.kind) {
    case Kind::FailureDetail:
        emit sendFailureDetail(text.text);
        return;
    case Kind::NeedsOtherFolder:
        emit otherFolderNeeded();
        return;
    case Kind::Warning:
        emit sendWarning(text.text, text.nextStep);
        break;
    case Kind::Stopped:
        emit sendStopReport(text.text);
        break;
    case Kind::Failure:
    case Kind::Done:
        break;
    }
    emit sendProgressMsg(text.text);
}

bool Worker::isStopRequested()
{
    QMutexLocker locker(&mutex);
    return stopRequested;
}

bool Worker::isStopReported()
{
    QMutexLocker locker(&mutex);
    return stopReported;
}
