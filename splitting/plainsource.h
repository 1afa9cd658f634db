#ifndef PLAINSOURCE_H
#define PLAINSOURCE_H

#include "bytesource.h"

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
    // the end of the input.
    ssize_t peek(char *into, size_t size);

    ssize_t read(char *into, size_t size) override;
    int rewind() override;
    bool isSeekable() const override { return opened.regular; }
    bool isUnchanged() override;
    bool isCompressed() const override { return false; }

private:
    FileSystem &fileSystem;
    const int fd;
    const FileState opened;
    const StopCheck stop;
    QByteArray peeked;
};

#endif // PLAINSOURCE_H
