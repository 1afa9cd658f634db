#include "bcfsource.h"

#include "bcftext.h"
#include "feeder.h"
#include "gzipformat.h"
#include "htslibquiet.h"
#include "textsource.h"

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
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t feedSize = size_t(256) << 10;
// A BGZF block is at most 64 KiB, its header included.
constexpr size_t largestBlock = size_t(64) << 10;
constexpr size_t firstPeek = 64;

bool isBcfMagic(const unsigned char *bytes, size_t size)
{
    return size >= 4 && std::memcmp(bytes, "BCF\2", 4) == 0;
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

// A socket that a thread fills from raw, for htslib to read the file from.
class SocketFeed
{
public:
    SocketFeed(PlainSource &raw, const StopCheck &stop)
        : raw(raw)
        , feeder(raw, stop)
        , buffer(new char[feedSize])
    {
    }

    ~SocketFeed() { stop(); }
    SocketFeed(const SocketFeed &) = delete;
    SocketFeed &operator=(const SocketFeed &) = delete;

    // Starts the feed from where raw stands; htslib reading from the socket,
    // or none (failure 0) where htslib cannot open what it gets.
    Opening<htsFile *> open()
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return {nullptr, errno};
        hFILE *handle = hdopen(ends[0], "r");
        if (!handle) {
            const int error = errno != 0 ? errno : ENOMEM;
            ::close(ends[0]);
            ::close(ends[1]);
            return {nullptr, error};
        }
        readEnd = ends[0];
        feedEnd = ends[1];
        fed = 1;
        thrown = nullptr;
        feeder.start([this] { feed(); });
        // The name only labels htslib's own messages.
        htsFile *file = hts_hopen(handle, "BCF input", "r");
        if (!file)
            hclose_abruptly(handle);
        return {file, 0};
    }

    // 1 while feeding, 0 once all of raw was fed, or raw's error code.
    int result()
    {
        if (fed.load() <= 0 && thrown)
            std::rethrow_exception(thrown);
        return fed.load();
    }

    // A feed that waits to send gets EPIPE; one that waits for raw's data
    // gets its stop check.
    void stop()
    {
        if (!feeder.running())
            return;
        feeder.quit([this] { shutdown(readEnd, SHUT_RDWR); });
        ::close(feedEnd);
        feedEnd = -1;
        readEnd = -1;
    }

private:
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
            const ssize_t got = raw.read(buffer.get(), feedSize);
            if (got <= 0)
                return int(got);
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t n = ::send(feedEnd, buffer.get() + sent, size_t(got - sent), MSG_NOSIGNAL);
                if (n < 0 && errno != EINTR)
                    return feeder.quitting() ? -ECANCELED : -errno;
                sent += std::max<ssize_t>(n, 0);
            }
        }
    }

    PlainSource &raw;
    Feeder feeder;
    std::unique_ptr<char[]> buffer;
    std::atomic<int> fed{1};
    std::exception_ptr thrown;
    int readEnd = -1;  // htslib's, closed with the file
    int feedEnd = -1;
};

// The whole file, read by htslib: through a descriptor of its own, or, with
// a feed, from a socket.
class WholeBcf final : public TextSource
{
public:
    WholeBcf(std::unique_ptr<PlainSource> rawSource, const StopCheck &stop, bool fed)
        : raw(std::move(rawSource))
        , feed(fed ? std::make_unique<SocketFeed>(*raw, stop) : nullptr)
    {
    }

    ~WholeBcf() override
    {
        feed.reset();
        closeFile();
    }

    int rewind() override
    {
        if (feed)
            feed->stop();
        closeFile();
        bcf.forgetHeader();
        restartText();
        return raw->rewind();
    }

    bool isSeekable() const override { return raw->isSeekable(); }
    bool isUnchanged() override { return raw->isUnchanged(); }
    // A feed reads ahead, up to a socket's buffer; htslib's own reading
    // tells what it took of the file.
    qint64 bytesRead() const override { return feed || !file ? raw->bytesRead() : htell(file->fp.bgzf->fp); }
    qint64 fileSize() const override { return raw->fileSize(); }

private:
    int fill() override
    {
        if (!file)
            return open();
        while (text.l < textPiece) {
            const int result = bcf_read(file, bcf.header, bcf.record);
            if (result == -1)
                return endOfInput();
            if (result < -1)
                return failure();
            if (bcf.addRecord(text) < 0)
                return -CompressedDataCorrupt;
        }
        return 1;
    }

    int open()
    {
        const Opening<htsFile *> opened = feed ? feed->open() : raw->openWithHtslib("BCF input");
        if (opened.failure != 0)
            return -opened.failure;
        file = opened.source;
        const int started = file ? bcf.startText(file, text) : 0;
        return started != 0 ? started : failure();
    }

    // At the end of the data: a BGZF file ends with its end-of-file block;
    // plain gzip has none.
    int endOfInput()
    {
        if (const int read = readResult(); read < 0)
            return read;
        const BGZF *const bgzf = file->fp.bgzf;
        return bgzf->is_compressed && !bgzf->is_gzip && !bgzf->last_block_eof ? -CompressedDataTruncated : 0;
    }

    // A failed read of the file explains a failure of htslib's.
    int failure()
    {
        const int read = readResult();
        return read < 0 ? read : htslibFailure(file);
    }

    // Minus the code a read of the file failed with, if one did.
    int readResult()
    {
        if (feed)
            return feed->result();
        return file && herrno(file->fp.bgzf->fp) != 0 ? -herrno(file->fp.bgzf->fp) : 0;
    }

    void closeFile()
    {
        if (file)
            hts_close(file);
        file = nullptr;
    }

    std::unique_ptr<PlainSource> raw;
    std::unique_ptr<SocketFeed> feed;
    htsFile *file = nullptr;
    BcfText bcf;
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
    const bool fed = !raw->isSeekable() || !raw->hasDescriptor();
    return std::make_unique<WholeBcf>(std::move(raw), stop, fed);
}
