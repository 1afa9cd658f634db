/*
 * Implements the FileSystem interface with POSIX calls, turning the -1 and errno convention into a
 * single negative return value. real() hands out one shared object that holds no state of its own.
 */
#include "filesystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template<typename Result>
Result orError(Result result)
{
    // errno must be read right after the failed call, before another call can change it.
    return result < 0 ? Result(-errno) : result;
}

// Repeats a call that a signal interrupted before it did anything; a short count is returned as it
// is.
template<typename Call>
auto retryInterrupted(Call call)
{
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return orError(result);
}

class PosixFileSystem final : public FileSystem
{
public:
    int openForReading(const QByteArray &path) override
    {
        const int fd = orError(::open(path.constData(), O_RDONLY | O_CLOEXEC));
        if (fd < 0)
            return fd;
        struct stat info;
        // open() accepts a directory for reading, so it is refused here. The error is saved before
        // close(), which could overwrite errno.
        const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
        if (error != 0) {
            ::close(fd);
            return -error;
        }
        return fd;
    }

    int createFile(const QByteArray &path) override
    {
        // O_EXCL makes an existing file an error instead of opening it.
        return orError(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    }

    int openForAppending(const QByteArray &path) override
    {
        return orError(::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
    }

    ssize_t read(int fd, char *into, size_t size) override
    {
        return retryInterrupted([&] { return ::read(fd, into, size); });
    }

    ssize_t write(int fd, const char *data, size_t size) override
    {
        return retryInterrupted([&] { return ::write(fd, data, size); });
    }

    int rewind(int fd) override { return ::lseek(fd, 0, SEEK_SET) < 0 ? -errno : 0; }
    // Not retried after EINTR: Linux has released the descriptor by then, and its number may
    // already belong to another file.
    int close(int fd) override { return orError(::close(fd)); }
    int makeDirectory(const QByteArray &path) override { return orError(::mkdir(path.constData(), 0777)); }
    int removeFile(const QByteArray &path) override { return orError(::unlink(path.constData())); }
    int removeDirectory(const QByteArray &path) override { return orError(::rmdir(path.constData())); }
};

} // namespace

FileSystem::~FileSystem() = default;

FileSystem &FileSystem::real()
{
    static PosixFileSystem fileSystem;
    return fileSystem;
}
