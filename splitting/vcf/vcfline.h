#ifndef VCFLINE_H
#define VCFLINE_H

#include "tabscan.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstring>

// CHROM to FORMAT: the fields before the first sample's.
constexpr int fixedColumns = 9;

// A plain decimal number of at most 18 digits, as tabix reads one; -1 for
// anything else (signs and blanks are refused rather than guessed at).
qint64 parseNumber(const char *begin, const char *end);

// The number at the start of [p, end) as C's strtoll reads it, the text not
// ended by a NUL: blanks, a sign, then digits of base 10, or with base 0 of
// the base its prefix gives (0x hex, 0 octal). tabix and htslib read POS,
// END= and contig lengths so, and a line they read otherwise must land where
// they land it. `read` tells whether any digit was taken.
long long readNumberAsC(const char *p, const char *end, int base, bool &read);

// What POS's text [pos, posEnd) is: a plain number (value), or why it is
// none. tabix reads 010 as octal 8, so a POS with a leading zero has no
// position that a read through an index and a whole read would share.
enum class PosReading { Number, LeadingZero, NotNumber };
PosReading readPos(const char *pos, const char *posEnd, qint64 &value);

// POS of a data line, or -1 when it is not a plain number of 1 or more
// (readPos()).
qint64 linePosition(const char *line, const char *end);

// The lines of a list file (regions, samples, groups): a leading UTF-8
// byte-order mark and CR before LF dropped, empty lines skipped; numbers,
// when given, gets each line's number (from 1).
QList<QByteArray> listFileLines(const QByteArray &text, QList<int> *numbers = nullptr);

// Calls take(line, lineEnd, next) for each line in [lines, lines + size):
// each is ended by LF but perhaps the last; lineEnd excludes the LF.
template<typename Take>
inline void forEachLine(const char *lines, size_t size, Take take)
{
    const char *const blockEnd = lines + size;
    for (const char *line = lines; line != blockEnd;) {
        const void *lineFeed = std::memchr(line, '\n', size_t(blockEnd - line));
        const char *const end = lineFeed ? static_cast<const char *>(lineFeed) : blockEnd;
        const char *const next = lineFeed ? end + 1 : blockEnd;
        if (!take(line, end, next))
            return;
        line = next;
    }
}

#endif // VCFLINE_H
