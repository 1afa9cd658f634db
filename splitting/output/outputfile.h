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

class InMemoryIndex;

// A file written through a buffer of its own, as plain text or as BGZF blocks:
// a compressed file turns each flush of its text into blocks. Every failed
// call is remembered (errorCode()) and makes the later calls fail too, so one
// check at the end of a step is enough. The destructor closes without
// reporting. A compressed file may feed an InMemoryIndex: each line written with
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
    // Room for size bytes at the end of the buffer, flushed first when it
    // has too little; null on an error or when the buffer is smaller than
    // size. What is written there counts once commit() is given its end.
    inline char *reserve(size_t size);
    void commit(const char *end) { used = size_t(end - buffer.get()); }
    // Lines noted from now on go to index, which outlives this file's
    // openings; what the file held before counts as its header. Compressed
    // files only.
    void indexInto(InMemoryIndex *index) { inMemoryIndex = index; }
    // Starts the index where the header ends; call before reserve(), as
    // starting flushes the buffer.
    bool readyToIndex();
    // The line of size bytes (its line end included) about to be committed
    // or written goes into the index too; the buffer is flushed first when
    // the line does not fit, as reserve() and write() would.
    void noteIndexedLine(size_t size, const TabixInterval &interval);
    bool flush();
    // Flushes and closes; reports an error of either. More may be appended later.
    bool close();
    // Closes a file whose data is complete: a compressed one gets BGZF's
    // end-of-file block first.
    bool finish();

    int errorCode() const { return error; }
    // Bytes handed on to the file (compressed on the way for BGZF) since it
    // was opened, and bytes still waiting in its buffer.
    uint64_t bytesHandedOn() const { return streamed; }
    size_t bytesWaiting() const { return used; }

private:
    bool takeDescriptor(int result, size_t bufferSize);
    bool writeOut(const char *data, size_t size);
    bool writeBgzfBlock(const char *data, size_t size);
    bool writeAll(const char *data, size_t size);
    bool beginIndex();
    void indexLinesEndingIn(uint64_t blockStart, size_t size, uint64_t address);
    void indexLinesFollowedInBlock();
    void dropIndexedLines();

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
    size_t bufferBytes = 0;
    size_t used = 0;
    InMemoryIndex *inMemoryIndex = nullptr;
    uint64_t fileSize = 0;
    uint64_t streamed = 0;
    std::vector<PendingLine> pendingLines;
    size_t pendingIndexed = 0;
};

char *OutputFile::reserve(size_t size)
{
    if (error || (bufferBytes - used < size && (!flush() || bufferBytes < size)))
        return nullptr;
    return buffer.get() + used;
}

#endif // OUTPUTFILE_H
