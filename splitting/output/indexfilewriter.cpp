/*
 * Writes index files through htslib, and runs numbered jobs on several threads. Each thread takes
 * the next number from an atomic counter until the numbers run out or a shared flag says to quit;
 * only the calling thread asks about a stop and reports progress. Reading files again for their
 * indexes is one such job, built on the general runner.
 */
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
        // The extension decides first: a .bcf file goes to the BCF indexer whatever csi says, and
        // csi chooses between CSI and TBI for the rest.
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
        // The index may refuse to save without having noted an error; EIO then keeps the result
        // negative.
        return index.errorCode() != 0 ? -index.errorCode() : -EIO;
    }
};

// Runs a job for each file, on as many threads as asked, until every file is
// done, one fails or quit() is called.
class FileJobs
{
public:
    FileJobs(qsizetype count, const FileJob &job) : count(count), job(job) {}

    // stopRequested and done, when given, are for the calling thread: the
    // one is asked before each file it takes, the other told after each.
    void run(const StopCheck &stopRequested = nullptr, const FilesDone &done = nullptr)
    {
        for (;;) {
            const qsizetype file = next++;
            // Tested before the stop check, so a stop asked for once every file has been taken is
            // not looked at here.
            if (file >= count)
                return;
            if (stopRequested && stopRequested())
                quit();
            if (quitting)
                return;
            const int result = job(file);
            if (result < 0)
                fail(file, -result);
            // Counts the files of all threads, so the numbers the calling thread passes on can
            // leap, say from 1 to 4 when others finished two files in between.
            const qsizetype finished = ++doneCount;
            if (done && result >= 0)
                done(finished);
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
        // The lowest file number wins, not the earliest failure: 5 and then 2 leaves 2, while 2
        // and then 5 keeps 2.
        if (failedFile < 0 || file < failedFile) {
            failedFile = file;
            failedCode = code;
        }
    }

    const qsizetype count;
    // A reference: the job must outlive the threads that call it.
    const FileJob &job;
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> doneCount{0};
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

IndexFailure forEachFile(qsizetype count, int threads, const FileJob &job, const StopCheck &stopRequested,
                         const FilesDone &done)
{
    FileJobs jobs(count, job);
    std::vector<std::thread> others;
    // The calling thread counts as one, and there are no more threads than files: 4 threads for 2
    // files start one other, and a count of 0 or 1 starts none.
    for (int other = 1; other < threads && other < count; ++other)
        others.emplace_back([&jobs] { jobs.run(); });
    jobs.run(stopRequested, done);
    // The threads refer to the local jobs object, and failure() takes no lock, so all of them must
    // end before either is touched.
    for (std::thread &other : others)
        other.join();
    return jobs.failure();
}

IndexFailure rereadForIndexes(IndexFileWriter &writer, const QList<QByteArray> &paths,
                              const QList<QByteArray> &indexPaths, bool csi, int threads,
                              const StopCheck &stopRequested, const FilesDone &done)
{
    const FileJob reread = [&](qsizetype file) {
        return writer.writeFromFile(paths.at(file), indexPaths.at(file), csi);
    };
    return forEachFile(paths.size(), threads, reread, stopRequested, done);
}
