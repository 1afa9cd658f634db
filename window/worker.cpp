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
    void started(int sampleCount) override { emit worker.sendProgressMsg(startedText(sampleCount)); }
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
    fileName = name;
    filePath = QFile::encodeName(name);
}

void Worker::setFilePath(const QByteArray &path)
{
    fileName = QFile::decodeName(path);
    filePath = path;
}

void Worker::setOutputDirectory(const QByteArray &path)
{
    outputDirectory = path;
}

void Worker::setOptions(const OutputSpec &runOptions)
{
    options = runOptions;
}

void Worker::requestStop()
{
    QMutexLocker locker(&mutex);
    stopRequested = true;
}

void Worker::requestReportedStop()
{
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
    const SplitOutcome outcome = splitVcf({filePath, outputDirectory, options, SplitLimits(), {}}, observer);
    if (outcome.status == SplitOutcome::Status::Failed) {
        emit sendProgressMsg(failureText(outcome));
        if (const QString detail = failureDetailText(outcome); !detail.isEmpty())
            emit sendFailureDetail(detail);
        if (needsOtherFolder(outcome, !outputDirectory.isEmpty()))
            emit otherFolderNeeded();
        return;
    }
    // A reported stop is told even when it came before any file was made.
    const bool reportStop = outcome.status == SplitOutcome::Status::Stopped && isStopReported();
    if (!keptFiles(outcome) && !reportStop)
        return;
    for (const WarningText &warning : warningsWithNextSteps(outcome, filePath)) {
        emit sendWarning(warning.text, warning.nextStep);
        emit sendProgressMsg(warning.text);
    }
    if (reportStop) {
        const QString report = stoppedText(outcome);
        emit sendStopReport(report);
        emit sendProgressMsg(report);
    } else {
        emit sendProgressMsg(doneText());
    }
    if (keptFiles(outcome))
        emit filesKept();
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
