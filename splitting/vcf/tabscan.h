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

#if defined(__SSE2__)
// Each byte lane of `lanes` less one for each tab in the 16 bytes at p.
inline __m128i countDownTabs(__m128i lanes, const char *p)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
}

// The sum of the byte lanes, each at most 255.
inline int laneSum(__m128i lanes)
{
    const __m128i halves = _mm_sad_epu8(lanes, _mm_setzero_si128());
    return _mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4);
}

// The tabs in the 64 bytes at p.
inline int tabsIn64(const char *p)
{
    __m128i lanes = _mm_setzero_si128();
    for (int i = 0; i < 64; i += 16)
        lanes = countDownTabs(lanes, p + i);
    return laneSum(lanes);
}
#endif

// How many tabs [p, end) holds: a line's columns, counted for every line.
inline size_t countTabs(const char *p, const char *end)
{
    size_t count = 0;
#if defined(__SSE2__)
    // A lane counts at most 255 tabs before the lanes are summed.
    constexpr ptrdiff_t stretch = 255 * 16;
    while (end - p >= 16) {
        const char *const stretchEnd = p + (end - p >= stretch ? stretch : (end - p) & ~ptrdiff_t(15));
        __m128i lanes = _mm_setzero_si128();
        for (; p != stretchEnd; p += 16)
            lanes = countDownTabs(lanes, p);
        count += size_t(laneSum(lanes));
    }
#endif
    for (; p != end; ++p)
        count += *p == '\t';
    return count;
}

// The byte after the count-th tab in [p, end) (count > 0), or nullptr when
// there are fewer tabs.
inline const char *skipTabs(const char *p, const char *end, int count)
{
#if defined(__SSE2__)
    // Long skips (to another thread's first sample) count 64 bytes at a time
    // and search only the last stretch: a popcount per 16 bytes is a library
    // call in a build for any x86-64.
    for (int tabs; end - p >= 64 && (tabs = tabsIn64(p)) < count; p += 64)
        count -= tabs;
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
