/*
 * Makes the index files of compressed variant files on two threads, the calling one and one
 * helper. Both run the same loop over a shared atomic counter, so each file goes to one thread,
 * and a shared flag ends both loops after a failure or a stop. The result is read only once the
 * helper has been joined.
 */
#include "indexbuilder.h"

#include "htslibquiet.h"
#include "indexwriter.h"
#include "tabixinterval.h"

#include <htslib/tbx.h>
#include <htslib/vcf.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace {

class HtslibIndexFileMaker final : public IndexFileMaker
{
public:
    HtslibIndexFileMaker() { silenceHtslib(); }

    int writeIndex(const QByteArray &path, const QByteArray &indexPath, bool csi) override
    {
        // Cleared so that a code left by an earlier call is not reported as this file's failure.
        errno = 0;
        // For tabix a minimum shift of 0 asks for a TBI and a positive one for a CSI; the .bcf
        // branch does not look at csi.
        const int built = path.endsWith(".bcf")
            ? bcf_index_build3(path.constData(), indexPath.constData(), tabixMinShift, 0)
            : tbx_index_build2(path.constData(), indexPath.constData(), csi ? tabixMinShift : 0, &tbx_conf_vcf);
        if (built == 0)
            return 0;
        // EIO stands in when htslib sets no errno, so a failure cannot come back as 0.
        return errno != 0 ? -errno : -EIO;
    }

    int saveIndex(IndexWriter &index, const QByteArray &indexPath,
                  const std::vector<std::string> &contigNames) override
    {
        if (index.save(indexPath, contigNames))
            return 0;
        return index.errorCode() != 0 ? -index.errorCode() : -EIO;
    }
};

class IndexBuilder
{
public:
    IndexBuilder(IndexFileMaker &writer, const QList<QByteArray> &paths, const QList<QByteArray> &indexPaths,
                 bool csi)
        : writer(writer), paths(paths), indexPaths(indexPaths), csi(csi)
    {
    }

    // Indexes files until none is left, one fails or quit() is called.
    void run(const StopCheck &stopRequested = nullptr)
    {
        for (;;) {
            if (stopRequested && stopRequested())
                quit();
            const qsizetype file = next++;
            // quitting is tested after the number is taken, so a thread that sees it drops that
            // number and its file stays without an index.
            if (quitting || file >= paths.size())
                return;
            const int result = writer.writeIndex(paths.at(file), indexPaths.at(file), csi);
            if (result < 0)
                fail(file, -result);
        }
    }

    void quit() { quitting = true; }

    IndexFailure failure() const { return {failedFile, failedCode}; }

private:
    // The first file in order that failed, whichever thread got there first.
    void fail(qsizetype file, int code)
    {
        quit();
        const std::lock_guard<std::mutex> lock(mutex);
        // Both threads can fail at about the same time: if file 3 is noted first and file 2 fails
        // after it, 2 replaces 3.
        if (failedFile < 0 || file < failedFile) {
            failedFile = file;
            failedCode = code;
        }
    }

    IndexFileMaker &writer;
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

IndexFileMaker::~IndexFileMaker() = default;

IndexFileMaker &IndexFileMaker::htslib()
{
    static HtslibIndexFileMaker writer;
    return writer;
}

IndexFailure buildIndexes(IndexFileMaker &writer, const QList<QByteArray> &paths, const QList<QByteArray> &indexPaths,
                          bool csi, const StopCheck &stopRequested)
{
    IndexBuilder builder(writer, paths, indexPaths, csi);
    std::thread other([&builder] { builder.run(); });
    builder.run(stopRequested);
    // failure() reads its fields without the mutex, so the helper must have ended first.
    other.join();
    return builder.failure();
}
