/*
 * Writes a fixture into a named pipe from a background thread, which waits for a reader, sends a
 * first batch and then drips lines. The descriptor stays non-blocking and every wait is short, so
 * the thread soon notices the stopping flag that the destructor sets before joining it.
 */
#include "fifofeeder.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto dripPause = std::chrono::milliseconds(1);
constexpr int pollMilliseconds = 10;

} // namespace

FifoFeeder::FifoFeeder(const QString &path, const VcfFixture &fixture, int linesAtOnce)
    : path(QFile::encodeName(path))
    , fixture(fixture)
    , linesAtOnce(linesAtOnce)
{
}

FifoFeeder::~FifoFeeder()
{
    stopping = true;
    // Not joinable if start() was never called or failed.
    if (feeder.joinable())
        feeder.join();
}

bool FifoFeeder::start()
{
    // A reader that goes away must show as EPIPE, not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    // Also fails if the path already exists.
    if (::mkfifo(path.constData(), 0600) != 0)
        return false;
    feeder = std::thread([this] { feed(); });
    return true;
}

void FifoFeeder::feed()
{
    if (!openForWriting())
        return;
    QByteArray batch = fixture.head();
    int index = 0;
    for (; index < linesAtOnce; ++index)
        batch += fixture.dataLine(index);
    bool feeding = writeAll(batch);
    // Continues after the batch's last index and has no end of its own; only a failed write or
    // stopping ends it.
    for (; feeding; ++index) {
        const QByteArray line = fixture.dataLine(index);
        const int half = int(line.size() / 2);
        feeding = writeAll(line.left(half));
        std::this_thread::sleep_for(dripPause);
        feeding = feeding && writeAll(line.mid(half));
    }
    ::close(fd);
}

// Waits for a reader without blocking, so a test that fails early still ends.
bool FifoFeeder::openForWriting()
{
    while (!stopping) {
        fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            return true;
        // ENXIO means that no reader has the pipe open yet.
        if (errno != ENXIO)
            return false;
        std::this_thread::sleep_for(dripPause);
    }
    return false;
}

bool FifoFeeder::writeAll(const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        if (stopping)
            return false;
        pollfd ready{fd, POLLOUT, 0};
        // A timeout leads back to the stopping check.
        if (::poll(&ready, 1, pollMilliseconds) <= 0)
            continue;
        const ssize_t written = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (written < 0) {
            // EPIPE is recorded here, then ends the writing below.
            if (errno == EPIPE)
                closedByReader = true;
            if (errno != EAGAIN && errno != EINTR)
                return false;
            continue;
        }
        // A pipe may take only part of the data.
        done += written;
    }
    return true;
}
