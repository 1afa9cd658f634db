#include "bcfsource.h"

#include "bcftext.h"
#include "htslibquiet.h"

#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <htslib/hts.h>
#include <htslib/vcf.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t feedSize = size_t(256) << 10;
// A BGZF block is at most 64 KiB, its header included.
constexpr size_t largestBlock = size_t(64) << 10;
constexpr size_t firstPeek = 64;
constexpr int windowBitsForGzipOnly = 15 + 16;

bool isBcfMagic(const unsigned char *bytes, size_t size)
{
    return size >= 4 && std::memcmp(bytes, "BCF\2", 4) == 0;
}

bool isGzipMagic(const unsigned char *bytes, size_t size)
{
    return size >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
}

// Whether what the gzip data starts with is BCF's magic: 1 or 0, or -1 when
// more of it is needed to tell.
int inflatesToBcf(const unsigned char *input, size_t size)
{
    z_stream stream{};
    if (inflateInit2(&stream, windowBitsForGzipOnly) != Z_OK)
        return 0;
    unsigned char start[4];
    stream.next_in = const_cast<Bytef *>(input);
    stream.avail_in = uInt(size);
    stream.next_out = start;
    stream.avail_out = sizeof start;
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    const bool inputUsedUp = stream.avail_in == 0;
    const size_t produced = sizeof start - stream.avail_out;
    inflateEnd(&stream);
    if (produced == sizeof start)
        return isBcfMagic(start, produced) ? 1 : 0;
    return (result == Z_OK || result == Z_BUF_ERROR) && inputUsedUp ? -1 : 0;
}

// The whole file, read by htslib from a socket that a thread feeds from raw.
class StreamedBcf final : public BcfText
{
public:
    StreamedBcf(std::unique_ptr<PlainSource> rawSource, const StopCheck &stop)
        : raw(std::move(rawSource))
        , feedBuffer(new char[feedSize])
    {
        // Ends a raw read that waits on a pipe when the feed must quit.
        raw->setStop([this, stop] { return quitting.load() || (stop && stop()); });
    }

    ~StreamedBcf() override
    {
        stopFeed();
        closeFile();
    }

    int rewind() override
    {
        stopFeed();
        closeFile();
        restartText();
        return raw->rewind();
    }

    bool isSeekable() const override { return raw->isSeekable(); }
    bool isUnchanged() override { return raw->isUnchanged(); }
    // The feed reads ahead, so this runs up to a socket's buffer ahead.
    qint64 bytesRead() const override { return raw->bytesRead(); }
    qint64 fileSize() const override { return raw->fileSize(); }

private:
    int fill() override
    {
        if (!file)
            return open();
        while (text.l < textPiece) {
            const int result = bcf_read(file, header, record);
            if (result == -1)
                return endOfInput();
            if (result < -1)
                return failure();
            if (addRecord() < 0)
                return -CompressedDataCorrupt;
        }
        return 1;
    }

    int open()
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return -errno;
        hFILE *handle = hdopen(ends[0], "r");
        if (!handle) {
            const int error = errno != 0 ? errno : ENOMEM;
            ::close(ends[0]);
            ::close(ends[1]);
            return -error;
        }
        readEnd = ends[0];
        feedEnd = ends[1];
        startFeed();
        // The name only labels htslib's own messages.
        file = hts_hopen(handle, "BCF input", "r");
        if (!file) {
            hclose_abruptly(handle);
            return failure();
        }
        return startText();
    }

    // At the end of the data: a BGZF file ends with its end-of-file block;
    // plain gzip has none.
    int endOfInput()
    {
        if (const int fed = feedResult(); fed < 0)
            return fed;
        const BGZF *const bgzf = file->fp.bgzf;
        return bgzf->is_compressed && !bgzf->is_gzip && !bgzf->last_block_eof ? -CompressedDataTruncated : 0;
    }

    // A failed read of raw explains a failure of htslib's.
    int failure() override
    {
        const int fed = feedResult();
        return fed < 0 ? fed : htslibFailure();
    }

    // 1 while feeding, 0 once all of raw was fed, or raw's error code.
    int feedResult()
    {
        if (fed.load() <= 0 && thrown)
            std::rethrow_exception(thrown);
        return fed.load();
    }

    void startFeed()
    {
        quitting = false;
        fed = 1;
        thrown = nullptr;
        feeder = std::thread([this] { feed(); });
    }

    void feed()
    {
        int result = 0;
        try {
            result = copyRaw();
        } catch (...) {
            thrown = std::current_exception();
            result = -ECANCELED;
        }
        fed = result;
        // htslib sees the end of the data.
        shutdown(feedEnd, SHUT_WR);
    }

    int copyRaw()
    {
        for (;;) {
            const ssize_t got = raw->read(feedBuffer.get(), feedSize);
            if (got <= 0)
                return int(got);
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t n = ::send(feedEnd, feedBuffer.get() + sent, size_t(got - sent), MSG_NOSIGNAL);
                if (n < 0 && errno != EINTR)
                    return quitting ? -ECANCELED : -errno;
                sent += std::max<ssize_t>(n, 0);
            }
        }
    }

    // A feed that waits to send gets EPIPE; one that waits for raw's data
    // gets its stop check.
    void stopFeed()
    {
        if (!feeder.joinable())
            return;
        quitting = true;
        shutdown(readEnd, SHUT_RDWR);
        feeder.join();
        ::close(feedEnd);
        feedEnd = -1;
        readEnd = -1;
    }

    std::unique_ptr<PlainSource> raw;
    std::unique_ptr<char[]> feedBuffer;
    std::thread feeder;
    std::atomic<bool> quitting{false};
    std::atomic<int> fed{1};
    std::exception_ptr thrown;
    int readEnd = -1;  // htslib's, closed with the file
    int feedEnd = -1;
};

} // namespace

int holdsBcf(PlainSource &raw)
{
    std::vector<unsigned char> start;
    for (size_t wanted = firstPeek;; wanted = std::min(wanted * 8, largestBlock)) {
        // Most files tell at the first few bytes: no block's room for them.
        start.resize(wanted);
        const ssize_t got = raw.peek(reinterpret_cast<char *>(start.data()), wanted);
        if (got < 0)
            return int(got);
        const size_t size = size_t(got);
        if (isBcfMagic(start.data(), size))
            return 1;
        if (!isGzipMagic(start.data(), size))
            return 0;
        if (const int found = inflatesToBcf(start.data(), size); found >= 0)
            return found;
        if (size < wanted || wanted == largestBlock)
            return 0;
    }
}

std::unique_ptr<ByteSource> openBcfSource(std::unique_ptr<PlainSource> raw, const StopCheck &stop)
{
    silenceHtslib();
    return std::make_unique<StreamedBcf>(std::move(raw), stop);
}
