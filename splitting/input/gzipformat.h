#ifndef GZIPFORMAT_H
#define GZIPFORMAT_H

#include <cstddef>

// zlib's window bits that read gzip members only, no zlib or raw deflate.
constexpr int windowBitsForGzipOnly = 15 + 16;

// Whether bytes could be the start of a gzip member: as many of gzip's two
// magic bytes as there are.
inline bool beginsLikeGzip(const unsigned char *bytes, size_t size)
{
    return (size < 1 || bytes[0] == 0x1f) && (size < 2 || bytes[1] == 0x8b);
}

// Whether bytes start with gzip's magic number.
inline bool isGzipMagic(const unsigned char *bytes, size_t size)
{
    return size >= 2 && beginsLikeGzip(bytes, size);
}

#endif // GZIPFORMAT_H
