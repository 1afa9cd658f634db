#ifndef PLAINSOURCE_H
#define PLAINSOURCE_H

#include "bytesource.h"

#include <atomic>

struct htsFile;

// A file's bytes as they are. The first bytes, read early to tell the
// format, are handed out again before the rest.
class PlainSource final : public ByteSource
{
public:
    PlainSource(FileSystem &fileSystem, int fd, const FileState &opened, const StopCheck &stop);
    ~PlainSource() override;
    PlainSource(const PlainSource &) = delete;
    PlainSource &operator=(const PlainSource &) = delete;

    // Reads up to size bytes and keeps them to be read again; fewer only at
    // the end of the input. A failure after the first bytes fails read() too,
    // once it has handed out the bytes before it.
    ssize_t peek(char *into, size_t size);
    // Replaces the stop check; only while no read runs.
    void setStop(const StopCheck &check) { stop = check; }
    // Whether a real descriptor stands behind the file (see
    // FileSystem::duplicate()), which a library can read through.
    bool hasDescriptor();
    // htslib reading the file from its start through a descriptor of its
    // own (see ::openWithHtslib()).
    Opening<htsFile *> openWithHtslib(const QByteArray &name);

    ssize_t read(char *into, size_t size) override;
    int rewind() override;
    bool isSeekable() const override { return opened.regular; }
    bool isUnchanged() override;
    bool wantsCompressedOutput() const override { return false; }
    // Peeked bytes count once handed out again.
    qint64 bytesRead() const override { return consumed - peeked.size(); }
    qint64 fileSize() const override { return opened.regular ? opened.size : 0; }

private:
    ssize_t readFile(char *into, size_t size);

    FileSystem &fileSystem;
    const int fd;
    const FileState opened;
    StopCheck stop;
    QByteArray peeked;
    ssize_t pendingError = 0;
    // Another thread may read the file on the reader's behalf.
    std::atomic<qint64> consumed{0};
};

#endif // PLAINSOURCE_H
