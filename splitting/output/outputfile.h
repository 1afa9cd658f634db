#ifndef OUTPUTFILE_H
#define OUTPUTFILE_H

#include <QByteArray>

#include "filesystem.h"
#include "tabixinterval.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class IndexWriter;

// A file written through a buffer of its own, as plain text or as BGZF blocks:
// a compressed file turns each flush of its text into blocks. Every failed
// call is remembered (errorCode()) and makes the later calls fail too, so one
// check at the end of a step is enough. The destructor closes without
// reporting. A compressed file may feed an IndexWriter: each line written with
// its interval reaches the index once the block holding its end is written.
class OutputFile
{
public:
    static constexpr int plainText = -1;

    // compressionLevel: plainText, or a BGZF level from 0 (stored) to 9.
    explicit OutputFile(FileSystem &fileSystem, int compressionLevel = plainText)
        : fileSystem(&fileSystem), level(compressionLevel) {}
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
    // The same, for a line that goes into the index too.
    bool writeSampleLine(const char *prefix, size_t prefixSize, const char *field, size_t fieldSize,
                         const TabixInterval &interval);
    // Lines written with an interval from now on go to index, which outlives
    // this file's openings; what the file held before counts as its header.
    // Compressed files only.
    void indexInto(IndexWriter *index) { indexWriter = index; }
    bool flush();
    // Flushes and closes; reports an error of either. More may be appended later.
    bool close();
    // Closes a file whose data is complete: a compressed one gets BGZF's
    // end-of-file block first.
    bool finish();

    int errorCode() const { return error; }

private:
    bool takeDescriptor(int result, size_t bufferSize);
    bool writeOut(const char *data, size_t size);
    bool writeBgzfBlock(const char *data, size_t size);
    bool writeAll(const char *data, size_t size);
    bool beginIndex();
    void indexLinesEndingIn(uint64_t blockStart, size_t size, uint64_t address);

    // A line waiting for its block: where its end falls in the bytes given
    // to writeOut() since the file was opened.
    struct PendingLine
    {
        uint64_t end;
        TabixInterval interval;
    };

    FileSystem *fileSystem;
    int level;
    int fd = -1;
    int error = 0;
    std::unique_ptr<char[]> buffer;
    size_t capacity = 0;
    size_t used = 0;
    IndexWriter *indexWriter = nullptr;
    uint64_t fileSize = 0;
    uint64_t streamed = 0;
    std::vector<PendingLine> pendingLines;
    size_t pendingIndexed = 0;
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
