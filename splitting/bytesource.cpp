/*
 * Opens an input and picks the reader by its first bytes, not by its file name, so a compressed
 * file is recognised whatever it is called. It also words the error codes that reading can give.
 */
#include "bytesource.h"

#include "gzipsource.h"
#include "plainsource.h"

#include <cstring>

ByteSource::~ByteSource() = default;

QString readErrorReason(int code)
{
    switch (code) {
    case InputChanged:
        return QStringLiteral("the input changed during the run");
    case CompressedDataCorrupt:
        return QStringLiteral("the compressed data is corrupt");
    case CompressedDataTruncated:
        return QStringLiteral("the compressed data ends too early (the file is truncated)");
    case DataAfterCompressedData:
        return QStringLiteral("unexpected data after the compressed data");
    default:
        return QString::fromLocal8Bit(std::strerror(code));
    }
}

std::unique_ptr<ByteSource> openByteSource(FileSystem &fileSystem, const QByteArray &path,
                                           const StopCheck &stop, int &error)
{
    const int fd = fileSystem.openForReading(path);
    if (fd < 0) {
        // The file-system calls return negated error numbers; callers get the positive one, as
        // readErrorReason() expects.
        error = -fd;
        return nullptr;
    }
    FileState opened;
    if (const int result = fileSystem.state(fd, opened); result < 0) {
        // No source has been given the descriptor yet, so it has to be closed here.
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
    // These two bytes open a gzip stream. An input shorter than two bytes is read as plain.
    if (got == 2 && magic[0] == 0x1f && magic[1] == 0x8b)
        return std::make_unique<GzipSource>(std::move(raw), stop);
    return raw;
}
