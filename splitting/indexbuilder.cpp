/*
 * Indexes a list of files on two threads, the caller's and one helper, which share an
 * IndexBuilder. Both take the next file number from an atomic counter, so the work balances itself
 * when file sizes differ. A failure or a stop request sets a flag that both check before starting
 * another file; an index already under way is finished first.
 */
#include "indexbuilder.h"

#include "filesystem.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

class IndexBuilder
{
public:
    IndexBuilder(FileSystem &fileSystem, const QList<QByteArray> &paths, const QList<QByteArray> &indexPaths,
                 bool csi)
        : fileSystem(fileSystem), paths(paths), indexPaths(indexPaths), csi(csi)
    {
    }

    // Indexes files until none is left, one fails or quit() is called.
    void run(const std::function<bool()> &stopRequested = nullptr)
    {
        for (;;) {
            if (stopRequested && stopRequested())
                quit();
            // The increment is atomic, so no file is handed to both threads. A number taken after
            // quitting was set is simply dropped.
            const qsizetype file = next++;
            if (quitting || file >= paths.size())
                return;
            const int result = fileSystem.indexVcf(paths.at(file), indexPaths.at(file), csi);
            if (result < 0)
                fail(file, -result);
        }
    }

    void quit() { quitting = true; }

    QString failure() const
    {
        // Reads without the lock, so it may be called only once both threads are done.
        if (failedFile < 0)
            return QString();
        const QByteArray &path = paths.at(failedFile);
        return QStringLiteral("htslib could not index ") + QString::fromLocal8Bit(path.mid(path.lastIndexOf('/') + 1))
            + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(failedCode)) + QLatin1Char(')');
    }

private:
    // The first file in order that failed, whichever thread got there first.
    void fail(qsizetype file, int code)
    {
        quit();
        const std::lock_guard<std::mutex> lock(mutex);
        // If file 4 fails first and then file 2, which was already under way, file 2 is reported.
        if (failedFile < 0 || file < failedFile) {
            failedFile = file;
            failedCode = code;
        }
    }

    FileSystem &fileSystem;
    // References, not copies: the caller's lists must outlive the builder.
    const QList<QByteArray> &paths;
    const QList<QByteArray> &indexPaths;
    const bool csi;
    std::atomic<qsizetype> next{0};
    std::atomic<bool> quitting{false};
    std::mutex mutex;
    qsizetype failedFile = -1;
    int failedCode = 0;
};

} // namespace

QString buildIndexes(FileSystem &fileSystem, const QList<QByteArray> &paths, const QList<QByteArray> &indexPaths,
                     bool csi, const std::function<bool()> &stopRequested)
{
    IndexBuilder builder(fileSystem, paths, indexPaths, csi);
    // The helper gets no stopRequested, which keeps that callback on the calling thread; it learns
    // of a stop through the flag.
    std::thread other([&builder] { builder.run(); });
    builder.run(stopRequested);
    other.join();
    return builder.failure();
}
