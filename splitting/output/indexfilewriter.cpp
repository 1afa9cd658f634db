#include "indexfilewriter.h"

#include "htslibquiet.h"
#include "inmemoryindex.h"
#include "tabixinterval.h"

#include <htslib/tbx.h>
#include <htslib/vcf.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace {

class HtslibIndexFileWriter final : public IndexFileWriter
{
public:
    HtslibIndexFileWriter() { silenceHtslib(); }

    int writeFromFile(const QByteArray &path, const QByteArray &indexPath, bool csi) override
    {
        errno = 0;
        const int built = path.endsWith(".bcf")
            ? bcf_index_build3(path.constData(), indexPath.constData(), tabixMinShift, 0)
            : tbx_index_build2(path.constData(), indexPath.constData(), csi ? tabixMinShift : 0, &tbx_conf_vcf);
        if (built == 0)
            return 0;
        return errno != 0 ? -errno : -EIO;
    }

    int writeFromMemory(InMemoryIndex &index, const QByteArray &indexPath,
                  const std::vector<std::string> &contigNames) override
    {
        if (index.save(indexPath, contigNames))
            return 0;
        return index.errorCode() != 0 ? -index.errorCode() : -EIO;
    }
};

class RereadingIndexer
{
public:
    RereadingIndexer(IndexFileWriter &writer, const QList<QByteArray> &paths, const QList<QByteArray> &indexPaths,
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
            if (quitting || file >= paths.size())
                return;
            const int result = writer.writeFromFile(paths.at(file), indexPaths.at(file), csi);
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
        if (failedFile < 0 || file < failedFile) {
            failedFile = file;
            failedCode = code;
        }
    }

    IndexFileWriter &writer;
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

IndexFileWriter::~IndexFileWriter() = default;

IndexFileWriter &IndexFileWriter::htslib()
{
    static HtslibIndexFileWriter writer;
    return writer;
}

IndexFailure rereadForIndexes(IndexFileWriter &writer, const QList<QByteArray> &paths,
                              const QList<QByteArray> &indexPaths, bool csi, const StopCheck &stopRequested)
{
    RereadingIndexer indexer(writer, paths, indexPaths, csi);
    std::thread other([&indexer] { indexer.run(); });
    indexer.run(stopRequested);
    other.join();
    return indexer.failure();
}
