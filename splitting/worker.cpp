#include "worker.h"

#include "splitjob.h"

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
}

void Worker::setOutputDirectory(const QString &path)
{
    outputDirectory = path;
}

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
    splitVcf(fileName, outputDirectory, report);
}

bool Worker::isStopRequested()
{
    QMutexLocker locker(&mutex);
    return stopRequested;
}
