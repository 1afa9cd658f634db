#ifndef TABSCAN_H
#define TABSCAN_H

// Finding tabs in a line, sixteen bytes at a time: sample fields are often
// three bytes long, too short for a library call per field to pay off.

#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first tab in [p, end), or end.
inline const char *findTab(const char *p, const char *end)
{
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tab))))
            return p + __builtin_ctz(mask);
    }
#endif
    while (p != end && *p != '\t')
        ++p;
    return p;
}

// The byte after the count-th tab in [p, end) (count > 0), or nullptr when
// there are fewer tabs.
inline const char *skipTabs(const char *p, const char *end, int count)
{
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tab)));
        const int tabs = __builtin_popcount(mask);
        if (tabs >= count) {
            while (--count > 0)
                mask &= mask - 1;
            return p + __builtin_ctz(mask) + 1;
        }
        count -= tabs;
    }
#endif
    for (; p != end; ++p) {
        if (*p == '\t' && --count == 0)
            return p + 1;
    }
    return nullptr;
}

// The first `byte` in [p, end), or end.
inline const char *findByte(const char *p, const char *end, char byte)
{
    const void *found = std::memchr(p, byte, size_t(end - p));
    return found ? static_cast<const char *>(found) : end;
}

#endif // TABSCAN_H
