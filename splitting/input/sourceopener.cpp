#include "sourceopener.h"

#include "bcfsource.h"
#include "indexedbcfsource.h"
#include "gzipsource.h"
#include "indexedsource.h"
#include "plainsource.h"

#include <htslib/hts.h>

#include <cerrno>

namespace {

std::unique_ptr<ByteSource> openByContent(FileSystem &fileSystem, const QByteArray &path, const StopCheck &stop,
                                          int &error, const GzipReading &gzip)
{
    const int fd = fileSystem.openForReading(path);
    if (fd < 0) {
        error = -fd;
        return nullptr;
    }
    FileState opened;
    if (const int result = fileSystem.state(fd, opened); result < 0) {
        fileSystem.close(fd);
        error = -result;
        return nullptr;
    }
    auto raw = std::make_unique<PlainSource>(fileSystem, fd, opened, stop);
    unsigned char magic[2];
    const ssize_t got = raw->peek(reinterpret_cast<char *>(magic), sizeof magic);
    if (got < 0) {
        error = int(-got);
        return nullptr;
    }
    // BCF is BGZF too: it must be told apart before the gzip check. A read
    // that fails while telling fails the run's reading, as it would later.
    const int bcf = holdsBcf(*raw);
    if (bcf == -ECANCELED) {
        error = ECANCELED;
        return nullptr;
    }
    if (bcf == 1)
        return openBcfSource(std::move(raw), stop);
    if (got == 2 && magic[0] == 0x1f && magic[1] == 0x8b)
        return std::make_unique<GzipSource>(std::move(raw), stop, gzip);
    return raw;
}

} // namespace

std::unique_ptr<ByteSource> openSource(FileSystem &fileSystem, const QByteArray &path, RegionFilter *regions,
                                       const StopCheck &stop, int &error, const GzipReading &gzip)
{
    error = 0;
    // htslib's own messages would mix with the run's on stderr.
    hts_set_log_level(HTS_LOG_OFF);
    if (regions) {
        // Both are BGZF with an index beside them: BCF first, by its content.
        std::unique_ptr<ByteSource> indexed = openIndexedBcfSource(fileSystem, path, *regions, error);
        if (indexed || error != 0)
            return indexed;
        indexed = openIndexedSource(fileSystem, path, *regions, error);
        if (indexed || error != 0)
            return indexed;
    }
    return openByContent(fileSystem, path, stop, error, gzip);
}
