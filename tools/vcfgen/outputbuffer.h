#pragma once

// A large output buffer written to a file descriptor in big blocks. Callers
// reserve room for a bounded piece once, then append without further checks,
// which keeps the per-sample work to plain stores.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class OutputBuffer
{
public:
    // Writes to fd; name is used in error messages. Throws std::runtime_error
    // with a one-line message naming the file and the system's reason.
    OutputBuffer(int fd, std::string name, size_t capacity = size_t(8) << 20);

    // Makes sure at least `bytes` can be appended without overflow.
    void reserve(size_t bytes)
    {
        if (size_t(end - cursor) < bytes)
            flush();
    }

    void put(char c) { *cursor++ = c; }
    void put(const char *text, size_t length)
    {
        std::memcpy(cursor, text, length);
        cursor += length;
    }
    void put(const std::string &text) { put(text.data(), text.size()); }
    template <size_t N>
    void putLiteral(const char (&text)[N]) { put(text, N - 1); }

    void putUnsigned(uint64_t value);
    void putSigned(int64_t value);
    // value rounded to `decimals` places, trailing zeros (and a bare point) dropped.
    void putDecimal(double value, int decimals);

    // A position to measure from or to drop back to; valid until the next
    // reserve(), so take it after reserving room for the whole piece.
    char *mark() const { return cursor; }
    size_t sinceMark(const char *position) const { return size_t(cursor - position); }
    void rewind(char *position) { cursor = position; }

    void flush();
    uint64_t bytesWritten() const { return written + uint64_t(cursor - storage.data()); }

private:
    int fd;
    std::string name;
    std::vector<char> storage;
    char *cursor;
    char *end;
    uint64_t written = 0;
};
