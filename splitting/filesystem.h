#ifndef FILESYSTEM_H
#define FILESYSTEM_H

#include <QByteArray>

#include <sys/types.h>

// The file-system calls a split run makes. Runs go to the real file system;
// tests and the fuzzer put one in memory in its place. Each call returns what
// the system call would: a descriptor, a byte count or 0 on success, and
// minus the error number on failure.
class FileSystem
{
public:
    virtual ~FileSystem();

    // Opens a file for reading; a directory fails with EISDIR.
    virtual int openForReading(const QByteArray &path) = 0;
    // Creates a new file; fails with EEXIST when anything is at path.
    virtual int createFile(const QByteArray &path) = 0;
    virtual int openForAppending(const QByteArray &path) = 0;
    virtual ssize_t read(int fd, char *into, size_t size) = 0;
    virtual ssize_t write(int fd, const char *data, size_t size) = 0;
    virtual int rewind(int fd) = 0;
    virtual int close(int fd) = 0;
    // Creates one directory level; fails when anything is at path.
    virtual int makeDirectory(const QByteArray &path) = 0;
    virtual int removeFile(const QByteArray &path) = 0;
    virtual int removeDirectory(const QByteArray &path) = 0;

    static FileSystem &real();
};

#endif // FILESYSTEM_H
