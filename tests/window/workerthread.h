#ifndef WORKERTHREAD_H
#define WORKERTHREAD_H

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

class Worker;

// A Worker on a thread of its own, as the window runs one, with its messages
// collected on the test's thread. The destructor waits for the thread.
class WorkerThread : public QObject
{
public:
    explicit WorkerThread(const QString &input);
    ~WorkerThread() override;

    Worker &worker() { return *runner; }
    void start() { thread.start(); }
    // The run has finished and its thread ended.
    bool waitForFinished(int milliseconds);

    QStringList messages;
    bool finished = false;

private:
    QThread thread;
    Worker *runner;
};

#endif // WORKERTHREAD_H
