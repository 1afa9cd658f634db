/*
 * Carries one run from settings to signals: the setters fill the members, then process() hands
 * them to splitVcf() with a report whose callbacks emit the signals. The setters take no lock, so
 * they belong before process(); the stop flag is the one member guarded by the mutex.
 */
#include "worker.h"

#include "splitjob.h"

#include <QFile>
#include <QMutexLocker>

Worker::Worker()
    : QObject(nullptr)
    , stopRequested(false)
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

void Worker::setOptions(const SplitOptions &runOptions)
{
    options = runOptions;
}

// Nothing clears the flag again, so a stop asked for before process() starts counts for that run
// too.
void Worker::requestStop()
{
    QMutexLocker locker(&mutex);
    stopRequested = true;
}

void Worker::process()
{
    splitFile();
    emit finished();
}

void Worker::splitFile()
{
    SplitReport report;
    report.message = [this](const QString &message) { emit sendProgressMsg(message); };
    report.stopRequested = [this] { return isStopRequested(); };
    report.progress = [this](qint64 done, qint64 total) { emit progressed(done, total); };
    report.directoryCreated = [this](const QByteArray &path) { emit sampleFolderCreated(path); };
    report.failureDetail = [this](const QString &detail) { emit sendFailureDetail(detail); };
    report.stopped = [this](qint64 dataLines) { emit stoppedAfter(dataLines); };
    splitVcf(filePath, outputDirectory, report, options);
}

bool Worker::isStopRequested()
{
    QMutexLocker locker(&mutex);
    return stopRequested;
}
