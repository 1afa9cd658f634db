/*
 * Keeps files, directories and open descriptors in memory and can make a chosen call fail, for
 * tests of code that writes and reads files. Files are byte arrays by path, and a descriptor holds
 * only a path and a read position, so everything opened on a path sees the same bytes. Errors come
 * back as negative errno values. Counters of creates, reads and closes are compared with settings
 * such as failingRead to pick the call that fails. One mutex guards this state; creatable(),
 * inodeOf(), openFile() and fillState() do not take it and rely on their callers holding it.
 */
#include "memoryfilesystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

MemoryFileSystem::MemoryFileSystem()
{
    // creatable() asks for a known parent directory, so one has to exist from the start for
    // anything to be made.
    directories.insert("/mem");
}

QByteArray MemoryFileSystem::key(const QByteArray &path) const
{
    return caseInsensitive ? path.toLower() : path;
}

bool MemoryFileSystem::exists(const QByteArray &path) const
{
    if (!caseInsensitive)
        return files.contains(path) || directories.contains(path);
    // The stored names keep their case, so each has to be folded for the comparison: with a.vcf
    // there, A.vcf counts as existing and creating it gives -EEXIST.
    for (const QByteArray &file : files.keys()) {
        if (key(file) == key(path))
            return true;
    }
    return directories.contains(path);
}

// What making a file or directory at path would fail with, or 0.
int MemoryFileSystem::creatable(const QByteArray &path) const
{
    // For "/mem/out/a.vcf" the parent is "/mem/out". The parent is checked before the name itself,
    // and an existing name is reported before a read-only parent.
    const QByteArray parent = path.left(path.lastIndexOf('/'));
    if (!directories.contains(parent))
        return files.contains(parent) ? -ENOTDIR : -ENOENT;
    if (exists(path))
        return -EEXIST;
    return readOnlyDirectories.contains(parent) ? -EACCES : 0;
}

// Makes nothing and does not raise creates, so asking first does not shift which createFile() call
// fails.
int MemoryFileSystem::checkCanCreate(const QByteArray &path)
{
    const std::lock_guard<std::mutex> lock(mutex);
    return creatable(path);
}

quint64 MemoryFileSystem::inodeOf(const QByteArray &path)
{
    if (!inodes.contains(path))
        inodes.insert(path, quint64(inodes.size() + 1) + quint64(creates) * 1000000);
    return inodes.value(path);
}

int MemoryFileSystem::openFile(const QByteArray &path)
{
    // A limit of 0 or less means none. Descriptor numbers are not used again after close().
    if (openLimit > 0 && openCount() >= openLimit)
        return -EMFILE;
    const int fd = nextDescriptor++;
    open.insert(fd, OpenFile{path, 0});
    return fd;
}

int MemoryFileSystem::openForReading(const QByteArray &path)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (directories.contains(path))
        return -EISDIR;
    if (!files.contains(path))
        return -ENOENT;
    return openFile(path);
}

int MemoryFileSystem::createFile(const QByteArray &path)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Counted before any check, so refused calls count towards failingCreate as well.
    if (++creates == failingCreate)
        return -createError;
    if (const int refused = creatable(path))
        return refused;
    // The descriptor comes first: when the limit on open files is reached, no empty file is left
    // behind.
    const int fd = openFile(path);
    if (fd >= 0) {
        files.insert(path, QByteArray());
        inodes.remove(path);
        inodeOf(path);
    }
    return fd;
}

int MemoryFileSystem::openForAppending(const QByteArray &path, const FileState &created)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (!files.contains(path))
        return -ENOENT;
    // The path may meanwhile name another file than the one the caller created; the inode tells
    // them apart, and the call then fails instead of appending to the wrong file.
    if (inodeOf(path) != created.inode)
        return -ESTALE;
    return openFile(path);
}

int MemoryFileSystem::state(int fd, FileState &state)
{
    const std::lock_guard<std::mutex> lock(mutex);
    fillState(open[fd].path, state);
    return 0;
}

int MemoryFileSystem::pathState(const QByteArray &path, FileState &state)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (!files.contains(path))
        return -ENOENT;
    fillState(path, state);
    return 0;
}

void MemoryFileSystem::fillState(const QByteArray &path, FileState &state)
{
    state.device = 1;
    state.inode = inodeOf(path);
    state.size = files.value(path).size();
    // The modification time is a count of changes, not a clock, so every write shows even when two
    // follow at once.
    state.modified = versions.value(path);
    state.regular = true;
}

ssize_t MemoryFileSystem::read(int fd, char *into, size_t size, const StopCheck &)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (++reads == failingRead)
        return -readError;
    if (reads == throwingRead)
        throw std::bad_alloc();
    OpenFile &file = open[fd];
    // The content changes after the file was opened and before these bytes are taken, and the
    // version goes up with it, so a later state() shows the change.
    if (reads == changingRead) {
        change(files[file.path]);
        ++versions[file.path];
    }
    const QByteArray &bytes = files[file.path];
    // With 10 bytes, position 8 and size 4 this gives 2. If the change above left the file shorter
    // than the position, the difference is negative and becomes 0, which reads as the end of the
    // file.
    const size_t n = size_t(std::clamp<qint64>(bytes.size() - file.position, 0, qint64(size)));
    std::memcpy(into, bytes.constData() + file.position, n);
    file.position += qint64(n);
    return ssize_t(n);
}

ssize_t MemoryFileSystem::write(int fd, const char *data, size_t size)
{
    const std::lock_guard<std::mutex> lock(mutex);
    size_t n = size;
    // A negative spaceLeft means no limit. With 10 bytes left, a write of 16 stores 10 and returns
    // 10; the next one gets -ENOSPC. Callers therefore have to handle short writes.
    if (spaceLeft >= 0) {
        if (spaceLeft == 0)
            return -ENOSPC;
        n = std::min<size_t>(n, size_t(spaceLeft));
        spaceLeft -= qint64(n);
    }
    const QByteArray &path = open[fd].path;
    files[path].append(data, qsizetype(n));
    ++versions[path];
    return ssize_t(n);
}

int MemoryFileSystem::rewind(int fd)
{
    // Called before the lock is taken, so that the callback may use this file system itself; the
    // mutex is not recursive. Rewinds are counted only while a callback is set.
    if (rewinding)
        rewinding(++rewinds);
    const std::lock_guard<std::mutex> lock(mutex);
    open[fd].position = 0;
    return 0;
}

int MemoryFileSystem::close(int fd)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // The descriptor is gone even when the close reports an error, so it must not be closed again.
    open.remove(fd);
    return ++closes == failingClose ? -EIO : 0;
}

int MemoryFileSystem::makeDirectory(const QByteArray &path)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (const int refused = creatable(path))
        return refused;
    directories.insert(path);
    return 0;
}

int MemoryFileSystem::removeFile(const QByteArray &path)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Forgetting the inode makes a later file at this path a different one to openForAppending().
    inodes.remove(path);
    return files.remove(path) ? 0 : -ENOENT;
}

int MemoryFileSystem::removeDirectory(const QByteArray &path)
{
    const std::lock_guard<std::mutex> lock(mutex);
    for (const QByteArray &file : files.keys()) {
        // The added "/" keeps "/mem/out2/a" from counting as inside "/mem/out".
        if (file.startsWith(path + '/'))
            return -ENOTEMPTY;
    }
    return directories.remove(path) ? 0 : -ENOENT;
}

int MemoryFileSystem::checkEmptyDirectory(const QByteArray &path)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (files.contains(path))
        return -ENOTDIR;
    if (!directories.contains(path))
        return -ENOENT;
    const QByteArray below = path + '/';
    const auto inside = [&below](const QByteArray &entry) { return entry.startsWith(below); };
    const QList<QByteArray> fileNames = files.keys();
    if (std::any_of(fileNames.cbegin(), fileNames.cend(), inside)
        || std::any_of(directories.cbegin(), directories.cend(), inside))
        return -ENOTEMPTY;
    return 0;
}

// Names are relative to directory, and files further down are included with their subdirectory, as
// "sub/a.vcf". No lock is taken, so other threads must be done with the file system first.
QMap<QByteArray, QByteArray> MemoryFileSystem::filesIn(const QByteArray &directory) const
{
    QMap<QByteArray, QByteArray> found;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.key().startsWith(directory + '/'))
            found.insert(it.key().mid(directory.size() + 1), it.value());
    }
    return found;
}
