#ifndef LINEREADER_H
#define LINEREADER_H

#include "bytesource.h"

#include <cstddef>
#include <memory>

// Reads a text file (or what a compressed one holds) in large chunks and hands out its lines as byte ranges.
// Input without a byte-order mark is passed through byte for byte; a UTF-8
// mark is dropped and UTF-16 or UTF-32 input (either byte order) is converted
// to UTF-8. Every CR byte is dropped; lines end at LF, and a final LF makes no
// empty line after it. What a call returns stays valid until the next call.
class LineReader
{
public:
    static constexpr size_t defaultChunkSize = size_t(4) << 20;

    // Reads source (see openInput()). The chunk size only matters for
    // speed; tests make it tiny to put chunk boundaries everywhere.
    explicit LineReader(std::unique_ptr<ByteSource> source, size_t chunkSize = defaultChunkSize);
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // Starts over from the first byte (for another pass over a regular file).
    bool rewind();
    bool isSeekable() const { return source->isSeekable(); }
    bool wantsCompressedOutput() const { return source->wantsCompressedOutput(); }
    // Bytes of the file (see ByteSource::bytesRead()) that the lines handed
    // out so far came from: not the chunk read ahead of them.
    qint64 bytesRead() const;
    qint64 fileSize() const { return source->fileSize(); }
    QList<QByteArray> indexedContigs() const { return source->indexedContigs(); }
    // Fails with InputChanged when the file is no longer as it was opened.
    bool checkUnchanged();

    // Returns false at the end of the input or on a read error.
    bool nextLine(const char *&line, size_t &size);
    // The next run of whole lines, each with its LF (the last line of the
    // input may lack one). Returns false at the end or on a read error.
    bool nextLines(const char *&lines, size_t &size);

    bool failed() const { return error != 0; }
    // An errno or ReadFault code.
    int errorCode() const { return error; }
    // A stop came while a read waited for data.
    bool stopped() const { return stopRequested; }

private:
    enum class Encoding { Bytes, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

    bool fill();
    bool readRaw(char *into, size_t capacity, size_t &got);
    void detectEncoding();
    void decodeInto(const char *raw, size_t size, bool last);
    void appendUtf8(char32_t codePoint);
    void dropCarriageReturns(size_t from);
    static void reserve(std::unique_ptr<char[]> &bytes, size_t &capacity, size_t keep, size_t needed);

    const size_t chunkSize;
    std::unique_ptr<ByteSource> source;
    int error = 0;
    bool stopRequested = false;
    bool inputEnded = false;
    bool encodingKnown = false;
    Encoding encoding = Encoding::Bytes;
    // Grown as needed and never zero-filled: filling a large buffer that a
    // small input never touches costs more than reading it.
    std::unique_ptr<char[]> buffer;  // decoded text, never empty; [begin, end) is not yet handed out
    size_t bufferCapacity = 0;
    size_t begin = 0;
    size_t end = 0;
    size_t scanned = 0;         // bytes after begin known to hold no LF
    std::unique_ptr<char[]> raw;  // undecoded bytes of UTF-16/32 input
    size_t rawCapacity = 0;
    size_t rawPending = 0;      // bytes of an incomplete code unit kept for the next read
    // The last chunk: the file's bytes it came from and the text it gave,
    // counted as all text given since the start.
    qint64 chunkSourceFrom = 0;
    qint64 chunkSourceTo = 0;
    qint64 chunkTextFrom = 0;
    qint64 textTotal = 0;
};

class HeaderReader;

// Feeds the input's lines to header up to the column line; false when the
// input ends (or fails, or a stop comes) before it.
bool readHeader(LineReader &input, HeaderReader &header);

#endif // LINEREADER_H
