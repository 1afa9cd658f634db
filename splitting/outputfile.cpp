#include "outputfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

OutputFile::~OutputFile()
{
    if (fd >= 0)
        ::close(fd);
}

OutputFile::OutputFile(OutputFile &&other) noexcept
{
    *this = std::move(other);
}

OutputFile &OutputFile::operator=(OutputFile &&other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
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
    return openWith(path, O_WRONLY | O_CREAT | O_EXCL, bufferSize);
}

bool OutputFile::openForAppend(const QByteArray &path, size_t bufferSize)
{
    return openWith(path, O_WRONLY | O_APPEND, bufferSize);
}

bool OutputFile::openWith(const QByteArray &path, int flags, size_t bufferSize)
{
    error = 0;
    used = 0;
    fd = ::open(path.constData(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return false;
    }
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
    used = 0;
    return writeAll(buffer.get(), pending);
}

bool OutputFile::writeAll(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool OutputFile::close()
{
    if (fd < 0)
        return error == 0;
    flush();
    if (::close(fd) != 0 && error == 0)
        error = errno;
    fd = -1;
    return error == 0;
}
