#include "outputfile.h"

#include "bgzfblock.h"
#include "inmemoryindex.h"

#include <htslib/bgzf.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace {

// Blocks are compressed here: one place per writing thread, not per file.
uint8_t *blockScratch()
{
    thread_local const std::unique_ptr<uint8_t[]> scratch(new uint8_t[BGZF_MAX_BLOCK_SIZE]);
    return scratch.get();
}

} // namespace

OutputFile::~OutputFile()
{
    if (fd >= 0)
        fileSystem->close(fd);
}

OutputFile::OutputFile(OutputFile &&other) noexcept
    : fileSystem(other.fileSystem)
{
    *this = std::move(other);
}

OutputFile &OutputFile::operator=(OutputFile &&other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            fileSystem->close(fd);
        fileSystem = other.fileSystem;
        level = other.level;
        fd = std::exchange(other.fd, -1);
        error = std::exchange(other.error, 0);
        buffer = std::move(other.buffer);
        bufferBytes = std::exchange(other.bufferBytes, 0);
        used = std::exchange(other.used, 0);
        inMemoryIndex = std::exchange(other.inMemoryIndex, nullptr);
        fileSize = std::exchange(other.fileSize, 0);
        streamed = std::exchange(other.streamed, 0);
        pendingLines = std::move(other.pendingLines);
        pendingIndexed = std::exchange(other.pendingIndexed, 0);
    }
    return *this;
}

bool OutputFile::create(const QByteArray &path, size_t bufferSize)
{
    return takeDescriptor(fileSystem->createFile(path), bufferSize);
}

bool OutputFile::openForAppend(const QByteArray &path, const FileState &created, size_t bufferSize)
{
    return takeDescriptor(fileSystem->openForAppending(path, created), bufferSize);
}

FileState OutputFile::state() const
{
    FileState state;
    fileSystem->state(fd, state);
    return state;
}

bool OutputFile::takeDescriptor(int result, size_t bufferSize)
{
    used = 0;
    streamed = 0;
    pendingLines.clear();
    pendingIndexed = 0;
    error = result < 0 ? -result : 0;
    fd = result < 0 ? -1 : result;
    if (fd < 0)
        return false;
    // Index offsets count from the file's start, whatever earlier openings wrote.
    if (level != plainText) {
        FileState opened;
        if (const int failed = fileSystem->state(fd, opened)) {
            error = -failed;
            return false;
        }
        fileSize = uint64_t(opened.size);
    }
    // At most one block per flush: the block's address is then where the
    // file ends, so a line's index offset is known once text follows it, and
    // no more than one line waits for its block.
    if (level != plainText)
        bufferSize = std::min<size_t>(bufferSize, BGZF_BLOCK_SIZE);
    if (bufferBytes != bufferSize) {
        buffer.reset(new char[bufferSize]);
        bufferBytes = bufferSize;
    }
    return true;
}

bool OutputFile::write(const char *data, size_t size)
{
    if (error)
        return false;
    if (bufferBytes - used < size) {
        if (!flush())
            return false;
        if (bufferBytes < size)
            return writeOut(data, size);
    }
    std::memcpy(buffer.get() + used, data, size);
    used += size;
    return true;
}

bool OutputFile::flush()
{
    if (error)
        return false;
    const size_t pending = used;
    used = 0;
    return writeOut(buffer.get(), pending);
}

bool OutputFile::writeOut(const char *data, size_t size)
{
    if (level == plainText) {
        streamed += size;
        return writeAll(data, size);
    }
    // An empty block would read as the end of the file.
    while (size > 0) {
        const size_t piece = std::min<size_t>(size, BGZF_BLOCK_SIZE);
        const uint64_t address = fileSize;
        if (!writeBgzfBlock(data, piece))
            return false;
        if (pendingIndexed < pendingLines.size())
            indexLinesEndingIn(streamed, piece, address);
        streamed += piece;
        data += piece;
        size -= piece;
    }
    return true;
}

bool OutputFile::readyToIndex()
{
    return !inMemoryIndex || level == plainText || inMemoryIndex->begun() || beginIndex();
}

void OutputFile::noteIndexedLine(size_t size, const TabixInterval &interval)
{
    if (!inMemoryIndex || level == plainText)
        return;
    // As reserve() and write() would: a line that does not fit goes after a flush.
    if (bufferBytes - used < size && !flush())
        return;
    indexLinesFollowedInBlock();
    pendingLines.push_back({streamed + used + size, interval});
}

// The lines before the one being noted end inside the block the buffer will
// make, which starts where the file ends now, and text follows them there.
// One that fills the block ends at the next block's start instead, known
// only once this one is written.
void OutputFile::indexLinesFollowedInBlock()
{
    const uint64_t blockEnd = streamed + BGZF_BLOCK_SIZE;
    for (; pendingIndexed < pendingLines.size() && pendingLines[pendingIndexed].end < blockEnd; ++pendingIndexed) {
        const PendingLine &line = pendingLines[pendingIndexed];
        inMemoryIndex->add(line.interval, fileSize << 16 | (line.end - streamed));
    }
    dropIndexedLines();
}

// The data starts where the header's last block ends, as tabix sees it.
bool OutputFile::beginIndex()
{
    if (!flush())
        return false;
    inMemoryIndex->begin(fileSize << 16);
    return true;
}

// A line ending a block ends, as bgzf_tell() has it, at the next block's start.
void OutputFile::indexLinesEndingIn(uint64_t blockStart, size_t size, uint64_t address)
{
    const uint64_t blockEnd = blockStart + size;
    for (; pendingIndexed < pendingLines.size() && pendingLines[pendingIndexed].end <= blockEnd; ++pendingIndexed) {
        const PendingLine &line = pendingLines[pendingIndexed];
        const uint64_t offset = line.end == blockEnd ? fileSize << 16 : address << 16 | (line.end - blockStart);
        inMemoryIndex->add(line.interval, offset);
    }
    dropIndexedLines();
}

void OutputFile::dropIndexedLines()
{
    if (pendingIndexed == pendingLines.size()) {
        pendingLines.clear();
        pendingIndexed = 0;
    }
}

// size 0 makes the end-of-file block.
bool OutputFile::writeBgzfBlock(const char *data, size_t size)
{
    uint8_t *const block = blockScratch();
    const size_t blockSize = compressBgzfBlock(block, data, size, level);
    if (blockSize == 0) {
        error = ENOMEM;
        return false;
    }
    return writeAll(reinterpret_cast<const char *>(block), blockSize);
}

bool OutputFile::writeAll(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = fileSystem->write(fd, data, size);
        if (n < 0) {
            error = int(-n);
            return false;
        }
        data += n;
        size -= size_t(n);
        fileSize += uint64_t(n);
    }
    return true;
}

bool OutputFile::finish()
{
    if (fd >= 0 && flush() && level != plainText) {
        if (inMemoryIndex)
            inMemoryIndex->finish(fileSize << 16);
        writeBgzfBlock(nullptr, 0);
    }
    return close();
}

bool OutputFile::close()
{
    if (fd < 0)
        return error == 0;
    flush();
    const int result = fileSystem->close(fd);
    if (result < 0 && error == 0)
        error = -result;
    fd = -1;
    return error == 0;
}
