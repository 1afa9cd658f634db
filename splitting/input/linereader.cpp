/*
 * Turns the bytes of a ByteSource into lines of text held in one growing buffer. nextLine() and
 * nextLines() look for LF in the unread part, [begin, end), and call fill() when there is none.
 * fill() moves the unread rest to the front, reads one chunk, decodes it if a byte-order mark
 * called for that, and drops its CRs. As this may move or replace the buffer, a line handed out
 * lasts only until the next call. An error or a stop stays recorded, and fill() then reads no
 * more.
 */
#include "linereader.h"

#include "header.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The bytes 41 00 give 0x41 when little-endian and 0x4100 when big-endian.
char32_t readUnit16(const unsigned char *p, bool bigEndian)
{
    return bigEndian ? char32_t(p[0] << 8 | p[1]) : char32_t(p[1] << 8 | p[0]);
}

char32_t readUnit32(const unsigned char *p, bool bigEndian)
{
    // Each byte is widened before its shift: as an int, a first byte of 0x80 or more would
    // overflow when shifted by 24.
    return bigEndian ? char32_t(p[0]) << 24 | char32_t(p[1]) << 16 | char32_t(p[2]) << 8 | p[3]
                     : char32_t(p[3]) << 24 | char32_t(p[2]) << 16 | char32_t(p[1]) << 8 | p[0];
}

} // namespace

LineReader::LineReader(std::unique_ptr<ByteSource> source, size_t chunkSize)
    : chunkSize(chunkSize)
    , source(std::move(source))
    , buffer(new char[chunkSize])
    , bufferCapacity(chunkSize)
{
}

LineReader::~LineReader() = default;

bool LineReader::rewind()
{
    if (const int result = source->rewind(); result < 0) {
        error = -result;
        return false;
    }
    // With encodingKnown cleared, the next fill() looks for the byte-order mark again. The buffers
    // keep their grown capacity.
    inputEnded = false;
    encodingKnown = false;
    encoding = Encoding::Bytes;
    begin = end = scanned = 0;
    rawPending = 0;
    chunkSourceFrom = chunkSourceTo = chunkTextFrom = textTotal = 0;
    return true;
}

// Shared out over the last chunk by the share of its text handed out; the
// text not handed out is only ever the end of the buffer.
qint64 LineReader::bytesRead() const
{
    const qint64 handedOut = textTotal - qint64(end - begin);
    const qint64 chunkText = textTotal - chunkTextFrom;
    // Text from before the last chunk may still be unread, as with a line that spans chunks; the
    // chunk then counts for nothing yet. The second test also keeps a chunk without text from
    // dividing by zero.
    if (handedOut <= chunkTextFrom || chunkText == 0)
        return chunkSourceFrom;
    // A chunk from file bytes 1000 to 1400 that gave 800 bytes of text, 200 of them unread, yields
    // 1000 + 400 * 600 / 800 = 1300. Multiplying first keeps the integer division from losing the
    // share.
    return chunkSourceFrom + (chunkSourceTo - chunkSourceFrom) * (handedOut - chunkTextFrom) / chunkText;
}

// Makes room for `needed` bytes, keeping the first `keep`; doubles at least,
// so that a line longer than many chunks is copied only a few times.
void LineReader::reserve(std::unique_ptr<char[]> &bytes, size_t &capacity, size_t keep, size_t needed)
{
    if (capacity >= needed)
        return;
    needed = std::max(needed, 2 * capacity);
    std::unique_ptr<char[]> grown(new char[needed]);
    if (keep > 0)
        std::memcpy(grown.get(), bytes.get(), keep);
    bytes = std::move(grown);
    capacity = needed;
}

bool LineReader::nextLine(const char *&line, size_t &size)
{
    for (;;) {
        const char *from = buffer.get() + begin + scanned;
        const void *lineFeed = std::memchr(from, '\n', end - begin - scanned);
        if (lineFeed) {
            line = buffer.get() + begin;
            size = static_cast<const char *>(lineFeed) - line;
            begin += size + 1;
            scanned = 0;
            return true;
        }
        // The whole unread part holds no LF, so the next search starts at the new bytes. The count
        // is relative to begin and so survives the move in fill().
        scanned = end - begin;
        if (!fill())
            break;
    }
    // After an error or a stop the rest may be a line cut short, so it is not handed out. Only a
    // true end of input makes it the last line.
    if (failed() || stopRequested || begin == end)
        return false;
    line = buffer.get() + begin;
    size = end - begin;
    begin = end;
    scanned = 0;
    return true;
}

bool LineReader::nextLines(const char *&lines, size_t &size)
{
    for (;;) {
        const char *start = buffer.get() + begin;
        // Searching from the back takes all whole lines in the buffer at once; a partial line
        // after them waits for the next call.
        const void *lastLineFeed = memrchr(start + scanned, '\n', end - begin - scanned);
        if (lastLineFeed || (inputEnded && begin != end)) {
            lines = start;
            size = lastLineFeed ? static_cast<const char *>(lastLineFeed) + 1 - start : end - begin;
            begin += size;
            scanned = 0;
            return true;
        }
        scanned = end - begin;
        if (!fill())
            return false;
    }
}

// Appends the next decoded chunk after the unread rest, which moves to the front.
bool LineReader::fill()
{
    if (inputEnded || failed() || stopRequested)
        return false;
    // Moving the rest down makes room at the end, so the buffer need only grow when the rest and a
    // new chunk do not fit together.
    if (begin > 0) {
        std::memmove(buffer.get(), buffer.get() + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    // Both positions are taken before detectEncoding(), which reads from the source and may append
    // text itself: those bytes must also lose their CRs and be counted with this chunk.
    const size_t from = end;
    const qint64 sourceFrom = source->bytesRead();
    if (!encodingKnown) {
        detectEncoding();
        if (failed())
            return false;
    }
    size_t got = 0;
    if (encoding == Encoding::Bytes) {
        reserve(buffer, bufferCapacity, end, end + chunkSize);
        if (!readRaw(buffer.get() + end, chunkSize, got))
            return false;
        end += got;
    } else {
        reserve(raw, rawCapacity, rawPending, rawPending + chunkSize);
        if (!readRaw(raw.get() + rawPending, chunkSize, got))
            return false;
        // An empty read means the end, so a unit still incomplete is then replaced instead of kept
        // waiting.
        decodeInto(raw.get(), rawPending + got, got == 0);
    }
    dropCarriageReturns(from);
    chunkSourceFrom = sourceFrom;
    chunkSourceTo = source->bytesRead();
    chunkTextFrom = textTotal;
    textTotal += qint64(end - from);
    // Only an empty read ends the input; a short one does not. The result is still true, so that
    // the caller looks once more at the buffer, where the last decoding may have added text.
    if (got == 0)
        inputEnded = true;
    return true;
}

bool LineReader::checkUnchanged()
{
    if (!source->isUnchanged())
        error = InputChanged;
    return !failed();
}

bool LineReader::readRaw(char *into, size_t capacity, size_t &got)
{
    const ssize_t n = source->read(into, capacity);
    // A stop is kept apart from errors: failed() stays false and stopped() tells of it.
    if (n == -ECANCELED) {
        stopRequested = true;
        return false;
    }
    if (n < 0) {
        error = int(-n);
        return false;
    }
    got = size_t(n);
    return true;
}

// Reads the first bytes (up to four, fewer only at the end of the input) and
// sets the encoding from the byte-order mark. What follows the mark is kept:
// as text when passed through, as pending raw bytes when it is to be decoded.
void LineReader::detectEncoding()
{
    unsigned char head[4];
    size_t have = 0;
    // A read may give fewer bytes than asked for, so it is repeated until four are there or the
    // input ends.
    while (have < sizeof head) {
        size_t got = 0;
        if (!readRaw(reinterpret_cast<char *>(head) + have, sizeof head - have, got))
            return;
        if (got == 0)
            break;
        have += got;
    }
    auto startsWith = [&](std::initializer_list<unsigned char> mark) {
        return have >= mark.size() && std::equal(mark.begin(), mark.end(), head);
    };
    size_t markSize = 0;
    // This must be tested before the UTF-16 little-endian mark, FF FE, which is its first half.
    if (startsWith({0xFF, 0xFE, 0x00, 0x00})) {
        encoding = Encoding::Utf32LE;
        markSize = 4;
    } else if (startsWith({0x00, 0x00, 0xFE, 0xFF})) {
        encoding = Encoding::Utf32BE;
        markSize = 4;
    } else if (startsWith({0xEF, 0xBB, 0xBF})) {
        // The encoding stays Bytes: the text is UTF-8 already and only loses its mark.
        markSize = 3;
    } else if (startsWith({0xFF, 0xFE})) {
        encoding = Encoding::Utf16LE;
        markSize = 2;
    } else if (startsWith({0xFE, 0xFF})) {
        encoding = Encoding::Utf16BE;
        markSize = 2;
    }
    encodingKnown = true;
    const size_t rest = have - markSize;
    if (encoding == Encoding::Bytes) {
        reserve(buffer, bufferCapacity, end, end + rest + chunkSize);
        std::memcpy(buffer.get() + end, head + markSize, rest);
        end += rest;
    } else {
        reserve(raw, rawCapacity, 0, rest + chunkSize);
        std::memcpy(raw.get(), head + markSize, rest);
        rawPending = rest;
    }
}

// Decodes UTF-16 or UTF-32 into UTF-8 at the end of the buffer. Unpaired
// surrogates, values beyond Unicode and a truncated last unit become U+FFFD.
// An incomplete unit or surrogate pair waits for the next read unless this is
// the last chunk.
void LineReader::decodeInto(const char *bytes, size_t size, bool last)
{
    // A two-byte unit gives at most three bytes of UTF-8, and four bytes of UTF-32 or a surrogate
    // pair at most four. The extra 4 has room for the U+FFFD of a truncated end: 5 bytes of UTF-16
    // give at most 3 + 3 + 3 = 9, and 10 are reserved. appendUtf8() relies on this and checks
    // nothing.
    const size_t worstCase = size / 2 * 3 + 4;
    reserve(buffer, bufferCapacity, end, end + worstCase);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const bool bigEndian = encoding == Encoding::Utf16BE || encoding == Encoding::Utf32BE;
    size_t i = 0;
    if (encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE) {
        while (i + 2 <= size) {
            const char32_t unit = readUnit16(p + i, bigEndian);
            if (!isHighSurrogate(unit)) {
                appendUtf8(isLowSurrogate(unit) ? replacementCharacter : unit);
                i += 2;
                continue;
            }
            if (i + 4 > size && !last)
                break;
            const char32_t next = i + 4 <= size ? readUnit16(p + i + 2, bigEndian) : 0;
            if (isLowSurrogate(next)) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                appendUtf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                i += 4;
            } else {
                // Only the high surrogate is skipped; the unit after it is decoded in its own
                // right.
                appendUtf8(replacementCharacter);
                i += 2;
            }
        }
    } else {
        for (; i + 4 <= size; i += 4) {
            const char32_t unit = readUnit32(p + i, bigEndian);
            const bool valid = unit <= 0x10FFFF && !isHighSurrogate(unit) && !isLowSurrogate(unit);
            appendUtf8(valid ? unit : replacementCharacter);
        }
    }
    if (last && i < size) {
        appendUtf8(replacementCharacter);
        i = size;
    }
    // At most three bytes are left over. They may overlap their new place, as bytes points into
    // raw itself, hence memmove.
    rawPending = size - i;
    std::memmove(raw.get(), bytes + i, rawPending);
}

// The caller must have reserved the room. U+00E9 becomes C3 A9, and U+20AC becomes E2 82 AC.
void LineReader::appendUtf8(char32_t c)
{
    char *out = buffer.get() + end;
    if (c < 0x80) {
        out[0] = char(c);
        end += 1;
    } else if (c < 0x800) {
        out[0] = char(0xC0 | c >> 6);
        out[1] = char(0x80 | (c & 0x3F));
        end += 2;
    } else if (c < 0x10000) {
        out[0] = char(0xE0 | c >> 12);
        out[1] = char(0x80 | (c >> 6 & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        end += 3;
    } else {
        out[0] = char(0xF0 | c >> 18);
        out[1] = char(0x80 | (c >> 12 & 0x3F));
        out[2] = char(0x80 | (c >> 6 & 0x3F));
        out[3] = char(0x80 | (c & 0x3F));
        end += 4;
    }
}

void LineReader::dropCarriageReturns(size_t from)
{
    char *data = buffer.get();
    const void *first = std::memchr(data + from, '\r', end - from);
    if (!first)
        return;
    char *out = static_cast<char *>(const_cast<void *>(first));
    // Compacts in place: out never gets ahead of in, so no byte is overwritten before it is read.
    // Since every CR goes, a CR LF split between two chunks needs no special care.
    for (const char *in = out; in != data + end; ++in) {
        if (*in != '\r')
            *out++ = *in;
    }
    end = out - data;
}

bool readHeader(LineReader &input, HeaderReader &header)
{
    const char *line;
    size_t size;
    while (input.nextLine(line, size)) {
        // Reading stops right after the line that take() accepted, so the next call on input gives
        // the line that follows it.
        if (header.take(line, size))
            return true;
    }
    return false;
}
