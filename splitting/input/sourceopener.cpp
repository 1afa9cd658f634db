#include "sourceopener.h"

#include "gzipsource.h"
#include "indexedsource.h"
#include "plainsource.h"

namespace {

std::unique_ptr<ByteSource> openByContent(FileSystem &fileSystem, const QByteArray &path, const StopCheck &stop,
                                          int &error, size_t readAheadSize)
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
    if (got == 2 && magic[0] == 0x1f && magic[1] == 0x8b)
        return std::make_unique<GzipSource>(std::move(raw), stop,
                                            readAheadSize ? readAheadSize : GzipSource::defaultBufferSize);
    return raw;
}

} // namespace

std::unique_ptr<ByteSource> openSource(FileSystem &fileSystem, const QByteArray &path, const RegionFilter *regions,
                                       const StopCheck &stop, int &error, size_t readAheadSize)
{
    error = 0;
    if (regions) {
        std::unique_ptr<ByteSource> indexed = openIndexedSource(fileSystem, path, *regions, error);
        if (indexed || error != 0)
            return indexed;
    }
    return openByContent(fileSystem, path, stop, error, readAheadSize);
}
