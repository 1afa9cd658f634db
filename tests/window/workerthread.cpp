/*
 * Starting the thread runs the worker there; its signals come back queued, so messages and
 * finished update as the creating thread handles events.
 */
#include "workerthread.h"

#include "worker.h"

#include <QTest>

WorkerThread::WorkerThread(const QString &input)
    : runner(new Worker)
{
    runner->setFileName(input);
    runner->moveToThread(&thread);
    connect(&thread, &QThread::started, runner, &Worker::process);
    connect(runner, &Worker::sendProgressMsg, this, [this](const QString &message) { messages.append(message); });
    connect(runner, &Worker::finished, this, [this] { finished = true; });
    // Direct, because a queued quit would never run while the destructor blocks this thread in
    // wait.
    connect(runner, &Worker::finished, &thread, &QThread::quit, Qt::DirectConnection);
}

WorkerThread::~WorkerThread()
{
    thread.wait();
    delete runner;
}

bool WorkerThread::waitForFinished(int milliseconds)
{
    // Each wait gets the full time, so the call can last twice milliseconds.
    return QTest::qWaitFor([this] { return finished; }, milliseconds) && thread.wait(milliseconds);
}
