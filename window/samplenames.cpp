/*
 * Reads sample names on a worker thread and hands them back through namesRead. The worker queues
 * finish onto the reader's own thread, so thread is touched only there, while the atomic stop is
 * shared by both.
 */
#include "samplenames.h"

#include "splitplan.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Asked only whether to stop: when the reader goes.
class StopFlag final : public SplitObserver
{
public:
    explicit StopFlag(const std::atomic_bool &stop) : stop(stop) {}
    bool stopRequested() override { return stop; }

private:
    const std::atomic_bool &stop;
};

} // namespace

SampleNamesReader::SampleNamesReader(QObject *parent) : QObject(parent) {}

SampleNamesReader::~SampleNamesReader()
{
    // Set before the wait, so that the read can end early; the worker uses this object and must be
    // over before it goes.
    stop = true;
    if (thread) {
        thread->wait();
        delete thread;
    }
}

bool SampleNamesReader::read(const QString &path)
{
    if (thread)
        return true;
    if (!QFileInfo(path).isFile())
        return false;
    const QByteArray bytes = QFile::encodeName(path);
    thread = QThread::create([this, bytes] {
        StopFlag observer(stop);
        const SampleNamesOutcome read = readSampleNames(bytes, observer);
        QStringList names;
        for (const QByteArray &name : read.names)
            names.append(QString::fromUtf8(name));
        const Failure failure = read.failure;
        QMetaObject::invokeMethod(this, [this, names, failure] { finish(names, failure); }, Qt::QueuedConnection);
    });
    thread->start();
    return true;
}

void SampleNamesReader::finish(const QStringList &names, const Failure &failure)
{
    // The worker queues this call as its last step and may still be returning, so it is waited for
    // before the delete.
    thread->wait();
    delete thread;
    thread = nullptr;
    emit namesRead(names, failure);
}
