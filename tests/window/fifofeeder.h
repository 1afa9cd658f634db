#ifndef FIFOFEEDER_H
#define FIFOFEEDER_H

#include "vcffixture.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

// Feeds a fixture through a named pipe from a thread of its own, so that a run
// reading it stays busy while a test acts: the head and a first batch of data
// lines at once, then one line after another, each in two halves with a pause
// between them, until the reader closes its end or the feeder is destroyed.
class FifoFeeder
{
public:
    FifoFeeder(const QString &path, const VcfFixture &fixture, int linesAtOnce);
    ~FifoFeeder();
    FifoFeeder(const FifoFeeder &) = delete;
    FifoFeeder &operator=(const FifoFeeder &) = delete;

    // Creates the pipe and starts feeding as soon as a reader opens it.
    bool start();
    // The reader closed the pipe: a write found nobody to read it.
    bool readerClosed() const { return closedByReader; }

private:
    void feed();
    bool openForWriting();
    bool writeAll(const QByteArray &data);

    const QByteArray path;
    const VcfFixture fixture;
    const int linesAtOnce;
    int fd = -1;
    std::thread feeder;
    std::atomic<bool> stopping{false};
    std::atomic<bool> closedByReader{false};
};

#endif // FIFOFEEDER_H
