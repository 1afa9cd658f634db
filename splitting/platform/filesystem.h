#ifndef FILESYSTEM_H
#define FILESYSTEM_H

#include <QByteArray>

#include <functional>
#include <sys/types.h>

// What tells one file from another, and whether a file changed.
struct FileState
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0;  // nanoseconds
    bool regular = false;

    bool isSameFile(const FileState &other) const { return device == other.device && inode == other.inode; }
    bool operator==(const FileState &other) const
    {
        return isSameFile(other) && size == other.size && modified == other.modified && regular == other.regular;
    }
    bool operator!=(const FileState &other) const { return !(*this == other); }
};

// Asked while a read waits for data; true ends the wait with ECANCELED.
using StopCheck = std::function<bool()>;

// The file-system calls a split run makes. Runs go to the real file system;
// tests and the fuzzer put one in memory in its place. Each call returns what
// the system call would: a descriptor, a byte count or 0 on success, and
// minus the error number on failure.
class FileSystem
{
public:
    virtual ~FileSystem();

    // Opens a file for reading without waiting for a writer to appear (a
    // FIFO); a directory fails with EISDIR.
    virtual int openForReading(const QByteArray &path) = 0;
    // Creates a new file; fails with EEXIST when anything is at path.
    virtual int createFile(const QByteArray &path) = 0;
    // Opens the file that was created as `created` to write at its end. A
    // symbolic link is not followed, and anything else now at path fails
    // with ESTALE.
    virtual int openForAppending(const QByteArray &path, const FileState &created) = 0;
    virtual int state(int fd, FileState &state) = 0;
    // Waits for data (a pipe may have none yet) until stop() turns true,
    // then fails with ECANCELED.
    virtual ssize_t read(int fd, char *into, size_t size, const StopCheck &stop) = 0;
    virtual ssize_t write(int fd, const char *data, size_t size) = 0;
    virtual int rewind(int fd) = 0;
    virtual int close(int fd) = 0;
    // Creates one directory level; fails when anything is at path.
    virtual int makeDirectory(const QByteArray &path) = 0;
    virtual int removeFile(const QByteArray &path) = 0;
    virtual int removeDirectory(const QByteArray &path) = 0;
    // 0 when path is a directory with nothing in it; fails with ENOTEMPTY
    // when it holds anything, ENOTDIR when it is no directory.
    virtual int checkEmptyDirectory(const QByteArray &path) = 0;
    // What is at path now, following symbolic links.
    virtual int pathState(const QByteArray &path, FileState &state) = 0;
    // 0 when makeDirectory() or createFile() at path would succeed now,
    // else what they would fail with; nothing is made.
    virtual int checkCanCreate(const QByteArray &path) = 0;
    // Whether two names in directory that differ only in case name one
    // entry, as on some desktop file systems; a directory not made yet is
    // taken to be as the nearest one above it.
    virtual bool foldsCase(const QByteArray &directory) = 0;
    // A second descriptor for the open file fd, for a library that closes
    // its own; fails with ENOTSUP where no real descriptor stands behind fd.
    virtual int duplicate(int fd) = 0;

    // False when the file open as fd is no longer what it was when opened
    // (replaced, grown, shrunk, rewritten).
    bool isUnchanged(int fd, const FileState &opened);

    static FileSystem &real();
};

#endif // FILESYSTEM_H
