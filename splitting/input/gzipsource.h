#ifndef GZIPSOURCE_H
#define GZIPSOURCE_H

#include "feeder.h"
#include "plainsource.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>

// How a gzip input is read: each buffer holds bufferSize decompressed bytes
// (the compressed input an eighth of that). A file of threadFrom compressed
// bytes or more, or a pipe, is decompressed ahead on a thread of its own; a
// smaller file as it is read, for a thread would cost more than it saves.
struct GzipReading
{
    static constexpr size_t defaultBufferSize = size_t(2) << 20;
    // What one read of the compressed input takes at the default size.
    static constexpr qint64 defaultThreadFrom = qint64(256) << 10;

    size_t bufferSize = defaultBufferSize;
    qint64 threadFrom = defaultThreadFrom;
};

// What a gzip file holds: BGZF or plain gzip, one member or several,
// decompressed into a few buffers that the reader takes from in turn.
// Damage is a read error (a ReadFault), never a short input.
class GzipSource final : public ByteSource
{
public:
    // Reads raw from its start; stop is the run's stop check.
    GzipSource(std::unique_ptr<PlainSource> raw, const StopCheck &stop, const GzipReading &reading);
    ~GzipSource() override;
    GzipSource(const GzipSource &) = delete;
    GzipSource &operator=(const GzipSource &) = delete;

    // What decompressing threw is thrown here.
    ssize_t read(char *into, size_t size) override;
    int rewind() override;
    bool isSeekable() const override { return raw->isSeekable(); }
    bool isUnchanged() override { return raw->isUnchanged(); }
    bool wantsCompressedOutput() const override { return true; }
    // The compressed bytes that the data read so far came from, however
    // far ahead the thread has decompressed.
    qint64 bytesRead() const override { return handedOut; }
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
        qint64 inputFrom = 0;  // the compressed bytes it was inflated from
        qint64 inputTo = 0;
    };

    static constexpr int bufferCount = 3;

    void decompress();
    bool fill(Buffer &buffer);
    Buffer &filledBuffer();
    void release(Buffer &buffer);
    void stopThread();

    const size_t bufferSize;
    std::unique_ptr<PlainSource> raw;
    const bool readsAhead;
    std::unique_ptr<Inflater> inflater;
    Buffer buffers[bufferCount];
    int readIndex = 0;
    qint64 handedOut = 0;
    std::mutex mutex;
    std::condition_variable changed;
    Feeder feeder;
};

#endif // GZIPSOURCE_H
