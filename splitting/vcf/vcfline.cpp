/*
 * Turns the bytes of VCF and list files into numbers and lines, working on ranges that need no NUL
 * at the end. Two ways to read a number share one digit loop: a strict one that takes up to 18
 * decimal digits and nothing else, and one that follows C's rules for blanks, signs, prefixes and
 * overflow. A line's position goes through the strict one, after a check for a leading zero.
 */
#include "vcfline.h"

#include <climits>

namespace {

constexpr ptrdiff_t maxDigits = 18;

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Above the top digit of any base up to 36, so it ends the loop in takeDigits().
    return 36;
}

// The digits of `base` at p, as strtoll takes them after the sign; p is left
// after them. overflow is set where the value would pass limit.
unsigned long long takeDigits(const char *&p, const char *end, int base, unsigned long long limit, bool &overflow)
{
    unsigned long long value = 0;
    for (; p != end && digitValue(*p) < base; ++p) {
        const unsigned digit = unsigned(digitValue(*p));
        // Tested before multiplying, so value never wraps. After an overflow p still moves over
        // the remaining digits, but value means nothing and the caller must go by the flag.
        if (value > (limit - digit) / unsigned(base))
            overflow = true;
        else
            value = value * unsigned(base) + digit;
    }
    return value;
}

} // namespace

qint64 parseNumber(const char *begin, const char *end)
{
    if (begin == end || end - begin > maxDigits)
        return -1;
    const char *p = begin;
    bool overflow = false;  // not in 18 digits
    const unsigned long long value = takeDigits(p, end, 10, LLONG_MAX, overflow);
    return p == end ? qint64(value) : -1;
}

long long readNumberAsC(const char *p, const char *end, int base, bool &read)
{
    while (p != end && isSpace(*p))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (base == 0) {
        base = 10;
        if (p != end && *p == '0') {
            base = 8;
            // 0x is a prefix only before a hex digit: 0x1F gives 31, while 0xg reads as octal 0
            // and stops at the x.
            if (end - p > 2 && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16) {
                base = 16;
                p += 2;
            }
        }
    }
    // LLONG_MIN's magnitude is one more than LLONG_MAX, so it is formed in unsigned arithmetic.
    const unsigned long long limit = negative ? 0ULL - static_cast<unsigned long long>(LLONG_MIN) : LLONG_MAX;
    const char *const digits = p;
    bool overflow = false;
    const unsigned long long value = takeDigits(p, end, base, limit, overflow);
    read = p != digits;
    if (overflow)
        return negative ? LLONG_MIN : LLONG_MAX;
    return negative ? static_cast<long long>(0ULL - value) : static_cast<long long>(value);
}

PosReading readPos(const char *pos, const char *posEnd, qint64 &value)
{
    // A lone 0 passes and reads as 0; 010 is refused and value stays as it was.
    if (posEnd - pos > 1 && *pos == '0')
        return PosReading::LeadingZero;
    value = parseNumber(pos, posEnd);
    return value < 0 ? PosReading::NotNumber : PosReading::Number;
}

qint64 linePosition(const char *line, const char *end)
{
    const char *pos = skipTabs(line, end, 1);
    qint64 value = -1;
    return pos && readPos(pos, findTab(pos, end), value) == PosReading::Number && value >= 1 ? value : -1;
}

QList<QByteArray> listFileLines(const QByteArray &text, QList<int> *numbers)
{
    // Editors on Windows start a UTF-8 file with a byte-order mark.
    const QByteArray utf8Mark("\xEF\xBB\xBF");
    const QByteArray body = text.startsWith(utf8Mark) ? text.mid(utf8Mark.size()) : text;
    QList<QByteArray> lines;
    int number = 0;
    for (QByteArray line : body.split('\n')) {
        // Counted before empty lines are skipped: "a", "", "b" give the numbers 1 and 3.
        ++number;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        lines.append(line);
        if (numbers)
            numbers->append(number);
    }
    return lines;
}
