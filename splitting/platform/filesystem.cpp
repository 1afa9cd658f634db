/*
 * Carries out FileSystem's calls on POSIX descriptors and paths. A failed system call's errno is
 * turned into a negative result before other calls can overwrite it, so one number tells both
 * outcome and cause. The FileState taken from an open file is what later calls compare against:
 * openForAppending() by device and inode, isUnchanged() by all fields. The single object behind
 * real() holds no data, so only descriptors link one call to the next.
 */
#include "filesystem.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a read waits for a pipe's data before it asks whether to stop.
constexpr int stopCheckMilliseconds = 100;

// Needs the result straight from the system call, while errno is still that call's. On Linux an
// open() that fails with ENOENT (2) gives -2; results from 0 up pass through.
template<typename Result>
Result orError(Result result)
{
    return result < 0 ? Result(-errno) : result;
}

// Repeats a call that a signal broke off; other errors, EAGAIN among them, come back at once as
// minus errno.
template<typename Call>
auto retryInterrupted(Call call)
{
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return orError(result);
}

FileState stateOf(const struct stat &info)
{
    FileState state;
    state.device = quint64(info.st_dev);
    state.inode = quint64(info.st_ino);
    state.size = qint64(info.st_size);
    // Seconds and nanoseconds join in one number, so two writes within the same second can still
    // differ: 5 s and 7 ns give 5000000007.
    state.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    state.regular = S_ISREG(info.st_mode);
    return state;
}

// The folder that holds path: "." for a bare name, "/" for one at the root.
QByteArray parentOf(QByteArray path)
{
    // Trailing slashes go first, or "a/b/" would give "a/b" instead of "a"; the size test leaves
    // "/" itself whole.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

class PosixFileSystem final : public FileSystem
{
public:
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer; reads wait in
    // poll() instead, where a stop can end them.
    int openForReading(const QByteArray &path) override
    {
        const int fd = orError(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (fd < 0)
            return fd;
        struct stat info;
        // open() accepts a directory for reading, and only a later read would fail, so it is
        // refused here. The error is kept in a variable because close() may set errno anew.
        const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
        if (error != 0) {
            ::close(fd);
            return -error;
        }
        return fd;
    }

    int createFile(const QByteArray &path) override
    {
        // O_EXCL makes the check and the creation one step, and a symbolic link at path counts as
        // existing. The process's umask narrows the mode.
        return orError(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    }

    int openForAppending(const QByteArray &path, const FileState &created) override
    {
        // Without O_CREAT, a file removed meanwhile fails with ENOENT instead of coming back
        // empty. O_NONBLOCK keeps a FIFO now at path from blocking the open.
        const int fd = orError(::open(path.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd < 0)
            return fd;
        struct stat info;
        // The check is made on the open descriptor, not on the path, so the file compared is the
        // file written. Size and time are left out, since writing changes both.
        const int error = ::fstat(fd, &info) != 0 ? errno : stateOf(info).isSameFile(created) ? 0 : ESTALE;
        if (error != 0) {
            ::close(fd);
            return -error;
        }
        return fd;
    }

    int state(int fd, FileState &state) override
    {
        struct stat info;
        if (::fstat(fd, &info) != 0)
            return -errno;
        state = stateOf(info);
        return 0;
    }

    ssize_t read(int fd, char *into, size_t size, const StopCheck &stop) override
    {
        // Each turn waits at most 100 ms before it asks stop(), so a silent pipe cannot hold up a
        // stop for long. A signal during poll() is no failure: the turn goes on to stop() and
        // polls again.
        for (;;) {
            pollfd ready{fd, POLLIN, 0};
            const int polled = ::poll(&ready, 1, stopCheckMilliseconds);
            if (polled < 0 && errno != EINTR)
                return -errno;
            if (polled > 0) {
                const ssize_t n = retryInterrupted([&] { return ::read(fd, into, size); });
                // The descriptor may be non-blocking, so read() can find nothing after all; EAGAIN
                // then means another wait. At the end of the data read() gives 0, which is
                // returned.
                if (n != -EAGAIN)
                    return n;
            }
            if (stop && stop())
                return -ECANCELED;
        }
    }

    ssize_t write(int fd, const char *data, size_t size) override
    {
        // May write fewer bytes than size; the count returned tells the caller where to go on.
        return retryInterrupted([&] { return ::write(fd, data, size); });
    }

    int rewind(int fd) override { return ::lseek(fd, 0, SEEK_SET) < 0 ? -errno : 0; }
    // Not retried on EINTR: Linux has already freed the descriptor, and a second close() could hit
    // one another thread has just opened.
    int close(int fd) override { return orError(::close(fd)); }
    int makeDirectory(const QByteArray &path) override { return orError(::mkdir(path.constData(), 0777)); }
    int removeFile(const QByteArray &path) override { return orError(::unlink(path.constData())); }
    int removeDirectory(const QByteArray &path) override { return orError(::rmdir(path.constData())); }

    int checkEmptyDirectory(const QByteArray &path) override
    {
        DIR *directory = ::opendir(path.constData());
        if (!directory)
            return -errno;
        int result = 0;
        while (const dirent *entry = ::readdir(directory)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                result = -ENOTEMPTY;
                break;
            }
        }
        ::closedir(directory);
        return result;
    }

    int pathState(const QByteArray &path, FileState &state) override
    {
        struct stat info;
        if (::stat(path.constData(), &info) != 0)
            return -errno;
        state = stateOf(info);
        return 0;
    }

    int checkCanCreate(const QByteArray &path) override
    {
        struct stat info;
        // A dangling symbolic link is in the way too.
        if (::lstat(path.constData(), &info) == 0)
            return -EEXIST;
        // Only ENOENT lets the check go on to the parent; an error such as EACCES on the way to
        // path is passed on.
        if (errno != ENOENT)
            return -errno;
        const QByteArray parent = parentOf(path);
        if (::stat(parent.constData(), &info) != 0)
            return -errno;
        if (!S_ISDIR(info.st_mode))
            return -ENOTDIR;
        // A new entry needs write and search permission on its folder. AT_EACCESS tests the
        // effective user and group, which mkdir() and open() go by.
        return orError(::faccessat(AT_FDCWD, parent.constData(), W_OK | X_OK, AT_EACCESS));
    }

    // The nearest folder that exists, seen in its full path: where that path's
    // last letter, in its other case, names the same entry, the file system
    // there folds case. A path without a letter is taken as case-sensitive.
    bool foldsCase(const QByteArray &directory) override
    {
        QByteArray existing = directory;
        char *resolved = nullptr;
        // With only /data there, "/data/out/run" is tried, then "/data/out", then "/data". The
        // tests for "/" and "." end the climb, since parentOf() returns those two unchanged.
        while (!(resolved = ::realpath(existing.constData(), nullptr)) && existing != "/" && existing != ".")
            existing = parentOf(existing);
        if (!resolved)
            return false;
        QByteArray full(resolved);
        std::free(resolved);
        qsizetype letter = full.size() - 1;
        while (letter >= 0 && !std::isalpha(static_cast<unsigned char>(full.at(letter))))
            --letter;
        if (letter < 0)
            return false;
        QByteArray other = full;
        // ASCII letters differ in case by the bit 0x20 alone: 'a' is 0x61, 'A' is 0x41.
        other[letter] = char(other.at(letter) ^ 0x20);
        // Not through a link of that other name, on a file system that does not.
        struct stat info;
        struct stat otherInfo;
        return ::lstat(full.constData(), &info) == 0 && ::lstat(other.constData(), &otherInfo) == 0
            && stateOf(info).isSameFile(stateOf(otherInfo));
    }

    // The copy shares its file offset with fd, so reading or rewinding through one moves the
    // other.
    int duplicate(int fd) override { return orError(::fcntl(fd, F_DUPFD_CLOEXEC, 0)); }
};

} // namespace

FileSystem::~FileSystem() = default;

bool FileSystem::isUnchanged(int fd, const FileState &opened)
{
    FileState now;
    return state(fd, now) == 0 && now == opened;
}

FileSystem &FileSystem::real()
{
    static PosixFileSystem fileSystem;
    return fileSystem;
}
