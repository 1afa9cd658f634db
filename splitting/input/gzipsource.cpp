#include "gzipsource.h"

#include "gzipformat.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

constexpr size_t inputShare = 8;  // 256 KiB of compressed input at the default
constexpr size_t minInputSize = 2;  // a gzip magic number, to tell a next member from stray bytes
// What a step returns when decompressing may go on.
constexpr int moreToCome = 1;

} // namespace

// Turns the raw bytes into the members' data, one member after another.
class GzipSource::Inflater
{
public:
    Inflater(ByteSource &raw, size_t inputSize)
        : raw(raw)
        , inputSize(inputSize)
        , input(new char[inputSize])
    {
        if (inflateInit2(&stream, windowBitsForGzipOnly) != Z_OK)
            throw std::bad_alloc();
        restart();
    }

    ~Inflater() { inflateEnd(&stream); }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    void restart()
    {
        resetMember();
        stream.next_in = inputStart();
        stream.avail_in = 0;
        memberEnded = false;
        inputEnded = false;
        everyMemberBgzf = true;
        lastMemberEmpty = false;
    }

    // Decompresses into [into, into + capacity). Returns moreToCome when the
    // buffer is full or the raw input has no more for now (a pipe: what is
    // there is handed out rather than kept while the next read waits), 0 at
    // the end of the input, or minus an error code.
    int fill(char *into, size_t capacity, size_t &produced)
    {
        stream.next_out = reinterpret_cast<Bytef *>(into);
        stream.avail_out = uInt(capacity);
        int result = moreToCome;
        readShort = false;
        while (result == moreToCome && stream.avail_out > 0 && !(readShort && stream.avail_out < capacity))
            result = step();
        produced = capacity - stream.avail_out;
        return result;
    }

    // Compressed bytes taken in so far, those read but not yet inflated left out.
    qint64 consumed() const { return raw.bytesRead() - qint64(stream.avail_in); }

private:
    Bytef *inputStart() { return reinterpret_cast<Bytef *>(input.get()); }

    int step()
    {
        if (memberEnded)
            return startNextMember();
        if (const int result = readAtLeast(1); result < 0)
            return result;
        switch (inflate(&stream, Z_NO_FLUSH)) {
        case Z_OK:
            return moreToCome;
        case Z_STREAM_END:
            memberEnded = true;
            everyMemberBgzf = everyMemberBgzf && isBgzfHeader();
            lastMemberEmpty = stream.total_out == 0;
            return moreToCome;
        case Z_BUF_ERROR:  // no progress: it needs input that will not come
            return -CompressedDataTruncated;
        case Z_MEM_ERROR:
            throw std::bad_alloc();
        default:
            return -CompressedDataCorrupt;
        }
    }

    // After a member: the end of the input, the next member, or stray bytes.
    int startNextMember()
    {
        // Enough to tell a gzip magic number.
        if (const int result = readAtLeast(2); result < 0)
            return result;
        // BGZF ends with an empty block; without it the file was cut at a
        // block's end.
        if (stream.avail_in == 0)
            return everyMemberBgzf && !lastMemberEmpty ? -CompressedDataTruncated : 0;
        // A lone first magic byte is a member cut short; inflate says so.
        if (!beginsLikeGzip(stream.next_in, stream.avail_in))
            return -DataAfterCompressedData;
        resetMember();
        memberEnded = false;
        return moreToCome;
    }

    // inflateReset forgets where the header goes.
    void resetMember()
    {
        inflateReset(&stream);
        header = gz_header{};
        header.extra = extra;
        header.extra_max = sizeof extra;
        inflateGetHeader(&stream, &header);
    }

    // The member's extra field has BGZF's "BC" subfield.
    bool isBgzfHeader() const
    {
        if (!header.extra)
            return false;
        const unsigned length = std::min<unsigned>(header.extra_len, sizeof extra);
        for (unsigned at = 0; at + 4 <= length;) {
            const unsigned size = unsigned(extra[at + 2]) | unsigned(extra[at + 3]) << 8;
            if (extra[at] == 'B' && extra[at + 1] == 'C' && size == 2)
                return true;
            at += 4 + size;
        }
        return false;
    }

    // Reads until `wanted` bytes wait to be inflated or the input ends: 0, or
    // minus a code.
    int readAtLeast(uInt wanted)
    {
        while (stream.avail_in < wanted && !inputEnded) {
            const ssize_t got = readMore();
            if (got < 0)
                return int(got);
            inputEnded = got == 0;
        }
        return 0;
    }

    // Reads after the bytes not yet taken, which move to the front.
    ssize_t readMore()
    {
        std::memmove(inputStart(), stream.next_in, stream.avail_in);
        stream.next_in = inputStart();
        const size_t wanted = inputSize - stream.avail_in;
        const ssize_t got = raw.read(input.get() + stream.avail_in, wanted);
        if (got > 0)
            stream.avail_in += uInt(got);
        readShort = got >= 0 && size_t(got) < wanted;
        return got;
    }

    ByteSource &raw;
    const size_t inputSize;
    std::unique_ptr<char[]> input;
    z_stream stream{};
    bool memberEnded = false;
    bool inputEnded = false;
    bool readShort = false;
    gz_header header{};
    Bytef extra[64];
    bool everyMemberBgzf = true;
    bool lastMemberEmpty = false;
};

GzipSource::GzipSource(std::unique_ptr<PlainSource> rawSource, const StopCheck &stop, const GzipReading &reading)
    : bufferSize(reading.bufferSize)
    , raw(std::move(rawSource))
    , readsAhead(!raw->isSeekable() || raw->fileSize() >= reading.threadFrom)
    , inflater(std::make_unique<Inflater>(*raw, std::max<size_t>(bufferSize / inputShare, minInputSize)))
    , feeder(*raw, stop)
{
    for (Buffer &buffer : buffers)
        buffer.data.reset(new char[bufferSize]);
}

GzipSource::~GzipSource()
{
    stopThread();
}

ssize_t GzipSource::read(char *into, size_t size)
{
    Buffer &buffer = filledBuffer();
    if (buffer.taken == buffer.size) {
        if (buffer.thrown)
            std::rethrow_exception(buffer.thrown);
        return buffer.result;
    }
    const size_t n = std::min(size, buffer.size - buffer.taken);
    std::memcpy(into, buffer.data.get() + buffer.taken, n);
    buffer.taken += n;
    // Inflated evenly enough over a buffer to share its input out by size.
    handedOut = buffer.inputFrom + (buffer.inputTo - buffer.inputFrom) * qint64(buffer.taken) / qint64(buffer.size);
    if (buffer.taken == buffer.size && !buffer.last)
        release(buffer);
    return ssize_t(n);
}

int GzipSource::rewind()
{
    stopThread();
    if (const int result = raw->rewind(); result < 0)
        return result;
    inflater->restart();
    handedOut = 0;
    for (Buffer &buffer : buffers)
        buffer.full = false;
    readIndex = 0;
    return 0;
}

// The buffer to read from, once it is filled: here, or by the thread.
GzipSource::Buffer &GzipSource::filledBuffer()
{
    Buffer &buffer = buffers[readIndex];
    if (!readsAhead) {
        if (!buffer.full)
            fill(buffer);
        return buffer;
    }
    if (!feeder.running())
        feeder.start([this] { decompress(); });
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&buffer] { return buffer.full; });
    return buffer;
}

void GzipSource::release(Buffer &buffer)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        buffer.full = false;
    }
    changed.notify_all();
    readIndex = (readIndex + 1) % bufferCount;
}

void GzipSource::decompress()
{
    for (int index = 0;; index = (index + 1) % bufferCount) {
        Buffer &buffer = buffers[index];
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this, &buffer] { return !buffer.full || feeder.quitting(); });
            if (feeder.quitting())
                return;
        }
        if (fill(buffer))
            return;
    }
}

// Decompresses into an empty buffer; true when the data ends in it.
bool GzipSource::fill(Buffer &buffer)
{
    size_t produced = 0;
    int result = 0;
    std::exception_ptr thrown;
    const qint64 inputFrom = inflater->consumed();
    try {
        result = inflater->fill(buffer.data.get(), bufferSize, produced);
    } catch (...) {
        thrown = std::current_exception();
    }
    const qint64 inputTo = inflater->consumed();
    const bool last = result != moreToCome;
    {
        std::lock_guard<std::mutex> lock(mutex);
        buffer.size = produced;
        buffer.taken = 0;
        buffer.last = last;
        buffer.result = result;
        buffer.thrown = thrown;
        buffer.inputFrom = inputFrom;
        buffer.inputTo = inputTo;
        buffer.full = true;
    }
    changed.notify_all();
    return last;
}

// The quit is seen under the lock, or wakes the wait that missed it.
void GzipSource::stopThread()
{
    feeder.quit([this] {
        { std::lock_guard<std::mutex> lock(mutex); }
        changed.notify_all();
    });
}
