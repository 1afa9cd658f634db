#include "outputfile.h"

#include <htslib/bgzf.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace {

// Blocks are compressed here: one place per writing thread, not per file.
uint8_t *blockScratch()
{
    thread_local const std::unique_ptr<uint8_t[]> scratch(new uint8_t[BGZF_MAX_BLOCK_SIZE]);
    return scratch.get();
}

} // namespace

OutputFile::~OutputFile()
{
    if (fd >= 0)
        fileSystem->close(fd);
}

OutputFile::OutputFile(OutputFile &&other) noexcept
    : fileSystem(other.fileSystem)
{
    *this = std::move(other);
}

OutputFile &OutputFile::operator=(OutputFile &&other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            fileSystem->close(fd);
        fileSystem = other.fileSystem;
        level = other.level;
        fd = std::exchange(other.fd, -1);
        error = std::exchange(other.error, 0);
        buffer = std::move(other.buffer);
        capacity = std::exchange(other.capacity, 0);
        used = std::exchange(other.used, 0);
    }
    return *this;
}

bool OutputFile::create(const QByteArray &path, size_t bufferSize)
{
    return takeDescriptor(fileSystem->createFile(path), bufferSize);
}

bool OutputFile::openForAppend(const QByteArray &path, const FileState &created, size_t bufferSize)
{
    return takeDescriptor(fileSystem->openForAppending(path, created), bufferSize);
}

FileState OutputFile::state() const
{
    FileState state;
    fileSystem->state(fd, state);
    return state;
}

bool OutputFile::takeDescriptor(int result, size_t bufferSize)
{
    used = 0;
    error = result < 0 ? -result : 0;
    fd = result < 0 ? -1 : result;
    if (fd < 0)
        return false;
    // Whole blocks per flush: a short block after every full one would
    // compress worse.
    if (level != plainText && bufferSize > BGZF_BLOCK_SIZE)
        bufferSize -= bufferSize % BGZF_BLOCK_SIZE;
    if (capacity != bufferSize) {
        buffer.reset(new char[bufferSize]);
        capacity = bufferSize;
    }
    return true;
}

bool OutputFile::write(const char *data, size_t size)
{
    if (error)
        return false;
    if (capacity - used < size) {
        if (!flush())
            return false;
        if (capacity < size)
            return writeOut(data, size);
    }
    std::memcpy(buffer.get() + used, data, size);
    used += size;
    return true;
}

bool OutputFile::flush()
{
    if (error)
        return false;
    const size_t pending = used;
    used = 0;
    return writeOut(buffer.get(), pending);
}

bool OutputFile::writeOut(const char *data, size_t size)
{
    if (level == plainText)
        return writeAll(data, size);
    // An empty block would read as the end of the file.
    while (size > 0) {
        const size_t piece = std::min<size_t>(size, BGZF_BLOCK_SIZE);
        if (!writeBgzfBlock(data, piece))
            return false;
        data += piece;
        size -= piece;
    }
    return true;
}

// size 0 makes the end-of-file block.
bool OutputFile::writeBgzfBlock(const char *data, size_t size)
{
    uint8_t *const block = blockScratch();
    size_t blockSize = BGZF_MAX_BLOCK_SIZE;
    if (bgzf_compress(block, &blockSize, data, size, level) != 0) {
        error = ENOMEM;
        return false;
    }
    return writeAll(reinterpret_cast<const char *>(block), blockSize);
}

bool OutputFile::writeAll(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = fileSystem->write(fd, data, size);
        if (n < 0) {
            error = int(-n);
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool OutputFile::finish()
{
    if (fd >= 0 && flush() && level != plainText)
        writeBgzfBlock(nullptr, 0);
    return close();
}

bool OutputFile::close()
{
    if (fd < 0)
        return error == 0;
    flush();
    const int result = fileSystem->close(fd);
    if (result < 0 && error == 0)
        error = -result;
    fd = -1;
    return error == 0;
}
