/*
 * Reads a file through its descriptor with a small buffer in front: peek() fills it, read()
 * empties it before going back to the descriptor, and both fetch through readFile(), which keeps
 * the count behind bytesRead(). Errors travel as negative numbers.
 */
#include "plainsource.h"

#include "indexaccess.h"

#include <cstring>

PlainSource::PlainSource(FileSystem &fileSystem, int fd, const FileState &opened, const StopCheck &stop)
    : fileSystem(fileSystem)
    , fd(fd)
    , opened(opened)
    , stop(stop)
{
}

PlainSource::~PlainSource()
{
    fileSystem.close(fd);
}

ssize_t PlainSource::peek(char *into, size_t size)
{
    if (pendingError < 0)
        return pendingError;
    // One read may give less than asked, so this repeats until size bytes are held or the input
    // ends.
    while (size_t(peeked.size()) < size) {
        char more[16];
        const ssize_t n = readFile(more, std::min(sizeof more, size - size_t(peeked.size())));
        // Past the first bytes, the failure waits too for the read that reaches it.
        if (n < 0 && !peeked.isEmpty())
            pendingError = n;
        if (n < 0)
            return n;
        if (n == 0)
            break;
        peeked.append(more, qsizetype(n));
    }
    const size_t have = std::min(size, size_t(peeked.size()));
    std::memcpy(into, peeked.constData(), have);
    return ssize_t(have);
}

ssize_t PlainSource::read(char *into, size_t size)
{
    // Held bytes are not topped up from the file: with 2 peeked, a read of 100 returns 2, and the
    // next call reads on.
    if (!peeked.isEmpty()) {
        const size_t n = std::min(size, size_t(peeked.size()));
        std::memcpy(into, peeked.constData(), n);
        peeked.remove(0, qsizetype(n));
        return ssize_t(n);
    }
    if (pendingError < 0)
        return pendingError;
    return readFile(into, size);
}

ssize_t PlainSource::readFile(char *into, size_t size)
{
    const ssize_t n = fileSystem.read(fd, into, size, stop);
    if (n > 0)
        consumed += n;
    return n;
}

int PlainSource::rewind()
{
    peeked.clear();
    pendingError = 0;
    consumed = 0;
    return fileSystem.rewind(fd);
}

bool PlainSource::isUnchanged()
{
    return !opened.regular || fileSystem.isUnchanged(fd, opened);
}

bool PlainSource::hasDescriptor()
{
    // The copy only shows that duplicating works.
    const int copy = fileSystem.duplicate(fd);
    if (copy >= 0)
        fileSystem.close(copy);
    return copy >= 0;
}

Opening<htsFile *> PlainSource::openWithHtslib(const QByteArray &name)
{
    // peek() may have moved the descriptor on, and htslib must start at the first byte.
    if (const int result = rewind(); result < 0)
        return {nullptr, -result};
    return ::openWithHtslib(fileSystem, fd, name);
}
