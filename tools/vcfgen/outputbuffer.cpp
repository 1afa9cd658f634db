/*
 * Formats numbers straight into one fixed block of memory and writes that block to the file
 * descriptor when room runs out. Appending does no bounds check, so callers reserve room first and
 * flush once at the end.
 */
#include "outputbuffer.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

// cursor and end point into storage, so it must keep its size. capacity must cover the largest
// single reserve(), which flushes but doesn't grow the block.
OutputBuffer::OutputBuffer(int fd, std::string name, size_t capacity)
    : fd(fd), name(std::move(name)), storage(capacity)
{
    cursor = storage.data();
    end = storage.data() + storage.size();
}

void OutputBuffer::putUnsigned(uint64_t value)
{
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *cursor++ = digits[--count];
}

void OutputBuffer::putSigned(int64_t value)
{
    if (value < 0) {
        *cursor++ = '-';
        // Negating INT64_MIN directly would overflow, so 1 is added before and after.
        putUnsigned(uint64_t(-(value + 1)) + 1);
    } else {
        putUnsigned(uint64_t(value));
    }
}

// decimals must be 0 to 9, the range of the table. For 12.5 with 2 decimals, scaled is 1250 and
// the result "12.5".
void OutputBuffer::putDecimal(double value, int decimals)
{
    static const uint64_t powersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000,
                                           10000000, 100000000, 1000000000};
    if (value < 0) {
        value = -value;
        // "-0" would be odd in a VCF; only write the sign for a non-zero result.
        if (uint64_t(value * double(powersOfTen[decimals]) + 0.5) != 0)
            *cursor++ = '-';
    }
    const uint64_t scale = powersOfTen[decimals];
    const uint64_t scaled = uint64_t(value * double(scale) + 0.5);
    putUnsigned(scaled / scale);
    uint64_t fraction = scaled % scale;
    // Also keeps the loop below from running forever on zero.
    if (fraction == 0)
        return;
    int places = decimals;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    *cursor++ = '.';
    char *digits = cursor;
    cursor += places;
    for (int i = places - 1; i >= 0; --i) {
        digits[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
}

void OutputBuffer::flush()
{
    const char *data = storage.data();
    size_t remaining = size_t(cursor - data);
    while (remaining > 0) {
        // write may take part of the block, so the loop continues from where it stopped.
        const ssize_t n = ::write(fd, data, remaining);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("cannot write " + name + ": " + std::strerror(errno));
        }
        data += n;
        remaining -= size_t(n);
    }
    written += uint64_t(cursor - storage.data());
    cursor = storage.data();
}
