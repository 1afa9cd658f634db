#ifndef MEMORYFILESYSTEM_H
#define MEMORYFILESYSTEM_H

#include "filesystem.h"
#include "indexfilewriter.h"

#include <QByteArray>
#include <QMap>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>

// A file system in memory, with faults to order: a run under test writes
// here instead of to disk, and can be made to fail at any call. Calls may come
// from several threads at once.
class MemoryFileSystem final : public FileSystem
{
public:
    MemoryFileSystem();

    int openForReading(const QByteArray &path) override;
    int createFile(const QByteArray &path) override;
    int openForAppending(const QByteArray &path, const FileState &created) override;
    int state(int fd, FileState &state) override;
    ssize_t read(int fd, char *into, size_t size, const StopCheck &stop) override;
    ssize_t write(int fd, const char *data, size_t size) override;
    int rewind(int fd) override;
    int close(int fd) override;
    int makeDirectory(const QByteArray &path) override;
    int removeFile(const QByteArray &path) override;
    int removeDirectory(const QByteArray &path) override;
    int checkEmptyDirectory(const QByteArray &path) override;
    int pathState(const QByteArray &path, FileState &state) override;
    int checkCanCreate(const QByteArray &path) override;
    bool foldsCase(const QByteArray &) override { return caseInsensitive; }
    // No real descriptor stands behind a file in memory: htslib cannot read it.
    int duplicate(int) override { return -ENOTSUP; }

    // Files below a directory, by name.
    QMap<QByteArray, QByteArray> filesIn(const QByteArray &directory) const;
    int openCount() const { return int(open.size()); }

    QMap<QByteArray, QByteArray> files;
    QSet<QByteArray> directories;

    // Faults: the n-th call (counted from 1) of a kind fails with the error.
    int failingCreate = 0;
    int createError = 0;
    int failingRead = 0;
    int readError = 0;
    // The n-th read (counted from 1) first applies `change` to the file it reads.
    int changingRead = 0;
    std::function<void(QByteArray &)> change;
    // The n-th read throws std::bad_alloc, as a failed allocation would.
    int throwingRead = 0;
    int failingClose = 0;
    // Writes fail with ENOSPC once this many bytes are written; negative: never.
    qint64 spaceLeft = -1;
    // Told of each rewind (counted from 1), as a pass over the input after
    // the first begins, before the rewind is done.
    std::function<void(int)> rewinding;
    // More open files than this fail with EMFILE; 0: no limit.
    int openLimit = 0;
    // Names that differ only in case clash, as on some desktop file systems.
    bool caseInsensitive = false;
    // Nothing can be made in these directories (EACCES).
    QSet<QByteArray> readOnlyDirectories;

private:
    struct OpenFile
    {
        QByteArray path;
        qint64 position = 0;
    };

    QByteArray key(const QByteArray &path) const;
    quint64 inodeOf(const QByteArray &path);
    bool exists(const QByteArray &path) const;
    int creatable(const QByteArray &path) const;
    int openFile(const QByteArray &path);
    void fillState(const QByteArray &path, FileState &state);

    std::mutex mutex;
    QMap<int, OpenFile> open;
    QMap<QByteArray, quint64> inodes;  // given when first seen; a new file gets a new one
    QMap<QByteArray, qint64> versions; // counts the changes to a file
    int nextDescriptor = 3;
    int creates = 0;
    int reads = 0;
    int closes = 0;
    int rewinds = 0;
};

// Writes a stand-in index into the memory file system and asks for a stop
// once it has written one.
class StoppingIndexFileWriter final : public IndexFileWriter
{
public:
    StoppingIndexFileWriter(MemoryFileSystem &fileSystem, std::atomic<bool> &stop)
        : fileSystem(fileSystem), stop(stop)
    {
    }

    int writeFromFile(const QByteArray &, const QByteArray &indexPath, bool) override { return standIn(indexPath); }
    int writeFromMemory(InMemoryIndex &, const QByteArray &indexPath, const std::vector<std::string> &) override
    {
        return standIn(indexPath);
    }

    int written()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return count;
    }

private:
    int standIn(const QByteArray &indexPath)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        fileSystem.files.insert(indexPath, "index");
        ++count;
        stop = true;
        return 0;
    }

    MemoryFileSystem &fileSystem;
    std::atomic<bool> &stop;
    std::mutex mutex;
    int count = 0;
};

#endif // MEMORYFILESYSTEM_H
