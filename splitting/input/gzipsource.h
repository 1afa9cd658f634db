#ifndef GZIPSOURCE_H
#define GZIPSOURCE_H

#include "plainsource.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

// What a gzip file holds: BGZF or plain gzip, one member or several. A thread
// decompresses ahead into a few buffers while the reader takes from them.
// Damage is a read error (a ReadFault), never a short input.
class GzipSource final : public ByteSource
{
public:
    static constexpr size_t defaultBufferSize = size_t(2) << 20;

    // Reads raw from its start; stop is the run's stop check. Each of the
    // read-ahead buffers holds bufferSize decompressed bytes, the compressed
    // input an eighth of that.
    GzipSource(std::unique_ptr<PlainSource> raw, const StopCheck &stop, size_t bufferSize);
    ~GzipSource() override;
    GzipSource(const GzipSource &) = delete;
    GzipSource &operator=(const GzipSource &) = delete;

    // What the decompressing thread threw is thrown here.
    ssize_t read(char *into, size_t size) override;
    int rewind() override;
    bool isSeekable() const override { return raw->isSeekable(); }
    bool isUnchanged() override { return raw->isUnchanged(); }
    bool isCompressed() const override { return true; }
    // The thread reads ahead, so this runs a few MiB ahead of what was read.
    qint64 bytesRead() const override { return raw->bytesRead(); }
    qint64 fileSize() const override { return raw->fileSize(); }

private:
    class Inflater;

    // One buffer of decompressed bytes, and how the data goes on after it.
    struct Buffer
    {
        std::unique_ptr<char[]> data;
        size_t size = 0;
        size_t taken = 0;
        bool full = false;
        bool last = false;
        int result = 0;     // after the last buffer's data: 0 at the end, or minus a code
        std::exception_ptr thrown;
    };

    static constexpr int bufferCount = 3;

    void decompress();
    Buffer &filledBuffer();
    void release(Buffer &buffer);
    void startThread();
    void stopThread();

    const size_t bufferSize;
    std::unique_ptr<PlainSource> raw;
    std::unique_ptr<Inflater> inflater;
    Buffer buffers[bufferCount];
    int readIndex = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> quitting{false};
    std::thread thread;
};

#endif // GZIPSOURCE_H
