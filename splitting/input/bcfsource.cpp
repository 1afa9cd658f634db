#include "bcfsource.h"

#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <htslib/hts.h>
#include <htslib/kstring.h>
#include <htslib/vcf.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Text goes out in pieces of about this size; a longer record goes whole.
constexpr size_t textPiece = size_t(1) << 20;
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

// One disjoint range of one contig, as the index numbers contigs.
struct Query
{
    int tid;
    qint64 from;
    qint64 to;
};

// The regions as the header numbers contigs, in file order.
std::vector<Query> queriesOf(const RegionFilter &regions, const bcf_hdr_t *header)
{
    std::vector<Query> queries;
    for (const RegionFilter::Contig &contig : regions.contigs()) {
        const int tid = bcf_hdr_name2id(header, contig.name.constData());
        for (const RegionFilter::Range &range : contig.ranges) {
            if (tid >= 0)
                queries.push_back({tid, range.from, std::min<qint64>(range.to, HTS_POS_MAX)});
        }
    }
    std::stable_sort(queries.begin(), queries.end(), [](const Query &a, const Query &b) { return a.tid < b.tid; });
    return queries;
}

// Hands out the VCF text htslib makes of a BCF file's header and records.
// htslib reads BCF, compressed or not, through BGZF (file->fp.bgzf).
class BcfText : public ByteSource
{
public:
    ~BcfText() override
    {
        closeFile();
        std::free(text.s);
    }

    ssize_t read(char *into, size_t size) override
    {
        while (taken == text.l) {
            if (ended)
                return endResult;
            text.l = 0;
            taken = 0;
            if (const int result = fill(); result <= 0) {
                ended = true;
                endResult = result;
            }
        }
        const size_t n = std::min(size, text.l - taken);
        std::memcpy(into, text.s + taken, n);
        taken += n;
        return ssize_t(n);
    }

    bool isCompressed() const override { return true; }

protected:
    // Adds the header or more records to text. Returns 1 when more may
    // follow, 0 at the end, or minus a code.
    virtual int fill() = 0;

    // Reads the header and adds its text.
    int startText()
    {
        header = bcf_hdr_read(file);
        if (!header)
            return failure();
        if (!record && !(record = bcf_init()))
            return -ENOMEM;
        return bcf_hdr_format(header, 0, &text) == 0 ? 1 : -ENOMEM;
    }

    // Why a read of htslib's failed.
    virtual int failure() { return htslibFailure(); }

    // Adds the text of the record just read.
    int addRecord() { return vcf_format(header, record, &text) == 0 ? 1 : -CompressedDataCorrupt; }

    // Why htslib failed to read: the data ended too early (inside a block
    // or a record), or it is bad. htslib flags an early end as an I/O error.
    int htslibFailure()
    {
        BGZF *const bgzf = file ? file->fp.bgzf : nullptr;
        if (!bgzf)
            return -CompressedDataCorrupt;
        if (bgzf->errcode != 0)
            return (bgzf->errcode & BGZF_ERR_IO) != 0 ? -CompressedDataTruncated : -CompressedDataCorrupt;
        return bgzf_peek(bgzf) == -1 ? -CompressedDataTruncated : -CompressedDataCorrupt;
    }

    void restartText()
    {
        text.l = 0;
        taken = 0;
        ended = false;
        endResult = 0;
    }

    void closeFile()
    {
        bcf_destroy(record);
        record = nullptr;
        bcf_hdr_destroy(header);
        header = nullptr;
        if (file)
            hts_close(file);
        file = nullptr;
    }

    htsFile *file = nullptr;
    bcf_hdr_t *header = nullptr;
    bcf1_t *record = nullptr;
    kstring_t text{0, 0, nullptr};

private:
    size_t taken = 0;
    bool ended = false;
    int endResult = 0;
};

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

    // At the end of the data: a BGZF file ends with its end-of-file block.
    int endOfInput()
    {
        if (const int fed = feedResult(); fed < 0)
            return fed;
        const BGZF *const bgzf = file->fp.bgzf;
        return bgzf->is_compressed && !bgzf->last_block_eof ? -CompressedDataTruncated : 0;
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

// The records of the regions, through the index.
class IndexedBcf final : public BcfText
{
public:
    IndexedBcf(FileSystem &fileSystem, int fd, const FileState &opened, htsFile *openFile, hts_idx_t *index)
        : fileSystem(fileSystem), fd(fd), opened(opened), index(index)
    {
        file = openFile;
    }

    ~IndexedBcf() override
    {
        hts_itr_destroy(iterator);
        hts_idx_destroy(index);
        closeFile();
        fileSystem.close(fd);
    }

    // Reads the header, which tells how the index numbers contigs.
    bool start(const RegionFilter &regions)
    {
        if (startText() <= 0)
            return false;
        queries = queriesOf(regions, header);
        return true;
    }

    int rewind() override
    {
        hts_itr_destroy(iterator);
        iterator = nullptr;
        nextQuery = 0;
        bcf_hdr_destroy(header);
        header = nullptr;
        restartText();
        return bgzf_seek(file->fp.bgzf, 0, SEEK_SET) == 0 ? 0 : -EIO;
    }

    bool isSeekable() const override { return true; }
    bool isUnchanged() override
    {
        FileState now;
        return fileSystem.state(fd, now) == 0 && now == opened;
    }
    // How far through the file a region read is has no meaning as a share of its size.
    qint64 bytesRead() const override { return 0; }
    qint64 fileSize() const override { return 0; }

private:
    int fill() override
    {
        if (!header)
            return startText();
        while (text.l < textPiece) {
            if (!iterator) {
                if (nextQuery == queries.size())
                    return 0;
                const Query &query = queries[nextQuery];
                iterator = bcf_itr_queryi(index, query.tid, query.from - 1, query.to);
                if (!iterator)
                    return -EIO;
            }
            const int result = bcf_itr_next(file, iterator, record);
            if (result < -1)
                return failure();
            if (result == -1) {
                hts_itr_destroy(iterator);
                iterator = nullptr;
                ++nextQuery;
                continue;
            }
            // A record that starts before the range belongs to another one or none.
            const qint64 pos = record->pos + 1;
            if (pos >= queries[nextQuery].from && pos <= queries[nextQuery].to && addRecord() < 0)
                return -CompressedDataCorrupt;
        }
        return 1;
    }

    FileSystem &fileSystem;
    const int fd;
    const FileState opened;
    hts_idx_t *const index;
    std::vector<Query> queries;
    size_t nextQuery = 0;
    hts_itr_t *iterator = nullptr;
};

// path.csi, unless it is older than the file it indexes.
QByteArray currentIndexPath(const QByteArray &path, const struct stat &data)
{
    struct stat index;
    const QByteArray indexPath = path + ".csi";
    return stat(indexPath.constData(), &index) == 0 && S_ISREG(index.st_mode)
            && index.st_mtim.tv_sec >= data.st_mtim.tv_sec
        ? indexPath
        : QByteArray();
}

// htslib reads the file the file system opened, through a descriptor of its
// own: a file system that is not the real one has no such file.
htsFile *openWithHtslib(int fd, const FileState &opened, const QByteArray &path)
{
    const int copy = dup(fd);
    struct stat data;
    if (copy < 0 || fstat(copy, &data) != 0 || quint64(data.st_dev) != opened.device
        || quint64(data.st_ino) != opened.inode) {
        if (copy >= 0)
            ::close(copy);
        return nullptr;
    }
    hFILE *handle = hdopen(copy, "r");
    if (!handle) {
        ::close(copy);
        return nullptr;
    }
    htsFile *file = hts_hopen(handle, path.constData(), "r");
    if (!file)
        hclose_abruptly(handle);
    return file;
}

} // namespace

int holdsBcf(PlainSource &raw)
{
    std::vector<unsigned char> start(largestBlock);
    for (size_t wanted = firstPeek;; wanted = std::min(wanted * 8, largestBlock)) {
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
    return std::make_unique<StreamedBcf>(std::move(raw), stop);
}

std::unique_ptr<ByteSource> openIndexedBcfSource(FileSystem &fileSystem, const QByteArray &path,
                                                 const RegionFilter &regions, int &error)
{
    error = 0;
    struct stat data;
    if (stat(path.constData(), &data) != 0 || !S_ISREG(data.st_mode))
        return nullptr;
    const QByteArray indexPath = currentIndexPath(path, data);
    if (indexPath.isEmpty())
        return nullptr;
    const int fd = fileSystem.openForReading(path);
    if (fd < 0) {
        error = -fd;
        return nullptr;
    }
    FileState opened;
    htsFile *file = fileSystem.state(fd, opened) == 0 ? openWithHtslib(fd, opened, path) : nullptr;
    const bool isBcf = file && hts_get_format(file)->format == bcf;
    hts_idx_t *index = isBcf ? bcf_index_load3(path.constData(), indexPath.constData(), HTS_IDX_SILENT_FAIL) : nullptr;
    if (!index) {
        if (file)
            hts_close(file);
        fileSystem.close(fd);
        return nullptr;
    }
    auto source = std::make_unique<IndexedBcf>(fileSystem, fd, opened, file, index);
    if (!source->start(regions))
        return nullptr;
    return source;
}
