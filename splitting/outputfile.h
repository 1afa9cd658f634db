#ifndef OUTPUTFILE_H
#define OUTPUTFILE_H

#include <QByteArray>

#include "filesystem.h"

#include <cstddef>
#include <cstring>
#include <memory>

// A file written through a buffer of its own. Every failed system call is
// remembered (errorCode()) and makes the later calls fail too, so one check
// at the end of a step is enough. The destructor closes without reporting.
class OutputFile
{
public:
    explicit OutputFile(FileSystem &fileSystem) : fileSystem(&fileSystem) {}
    ~OutputFile();
    OutputFile(OutputFile &&other) noexcept;
    OutputFile &operator=(OutputFile &&other) noexcept;

    // Creates a new file; fails when anything already exists at path.
    bool create(const QByteArray &path, size_t bufferSize);
    // Opens the file that create() made (`created` is its state() then) to
    // write at its end; fails if something else has taken its place.
    bool openForAppend(const QByteArray &path, const FileState &created, size_t bufferSize);
    // What identifies the open file.
    FileState state() const;

    bool write(const char *data, size_t size);
    // Writes prefix, a tab, field and a line end.
    inline bool writeSampleLine(const char *prefix, size_t prefixSize,
                                const char *field, size_t fieldSize);
    bool flush();
    // Flushes and closes; reports an error of either.
    bool close();

    int errorCode() const { return error; }

private:
    bool takeDescriptor(int result, size_t bufferSize);
    bool writeAll(const char *data, size_t size);

    FileSystem *fileSystem;
    int fd = -1;
    int error = 0;
    std::unique_ptr<char[]> buffer;
    size_t capacity = 0;
    size_t used = 0;
};

bool OutputFile::writeSampleLine(const char *prefix, size_t prefixSize,
                                 const char *field, size_t fieldSize)
{
    const size_t size = prefixSize + 1 + fieldSize + 1;
    if (capacity - used < size) {
        if (!flush())
            return false;
        if (capacity < size)
            return write(prefix, prefixSize) && write("\t", 1) && write(field, fieldSize)
                && write("\n", 1);
    }
    char *out = buffer.get() + used;
    std::memcpy(out, prefix, prefixSize);
    out += prefixSize;
    *out++ = '\t';
    std::memcpy(out, field, fieldSize);
    out[fieldSize] = '\n';
    used += size;
    return true;
}

#endif // OUTPUTFILE_H
