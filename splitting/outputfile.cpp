/*
 * Collects small writes in a buffer and passes them to the file system, which reports errors as
 * negative codes. The first error is kept as a positive code and blocks later writes. close() must
 * be called to get the last buffered bytes out, as the destructor does not flush.
 */
#include "outputfile.h"

#include <utility>

OutputFile::~OutputFile()
{
    if (fd >= 0)
        fileSystem->close(fd);
}

// Assignment can do the work because the member defaults already describe an object with no file
// open.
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
        // The source gives up its descriptor, so its destructor cannot close the moved file.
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
    // Resetting error lets the same object try another path after a failed create().
    used = 0;
    error = result < 0 ? -result : 0;
    fd = result < 0 ? -1 : result;
    if (fd < 0)
        return false;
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
    // With capacity 10 and 8 bytes used, 5 more bytes flush first and are then buffered; 12 bytes
    // flush and go out directly.
    if (capacity - used < size) {
        if (!flush())
            return false;
        if (capacity < size)
            return writeAll(data, size);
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
    // Cleared before writing, so bytes of a failed flush are not sent twice.
    used = 0;
    return writeAll(buffer.get(), pending);
}

bool OutputFile::writeAll(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = fileSystem->write(fd, data, size);
        if (n < 0) {
            error = int(-n);
            return false;
        }
        // A write may take only part of the data; the rest follows.
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool OutputFile::close()
{
    if (fd < 0)
        return error == 0;
    // Its result shows up in error, and the descriptor is closed either way.
    flush();
    const int result = fileSystem->close(fd);
    if (result < 0 && error == 0)
        error = -result;
    fd = -1;
    return error == 0;
}
