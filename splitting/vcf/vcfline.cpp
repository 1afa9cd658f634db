/*
 * Turns text into numbers and lines, answering -1 where a number is not plain. linePosition()
 * finds the POS column by its tabs and leaves the digits to parseNumber().
 */
#include "vcfline.h"

namespace {

// The largest qint64 has 19 digits, so 18 nines still fit and parseNumber() can add digits without
// an overflow check.
constexpr ptrdiff_t maxDigits = 18;

} // namespace

qint64 parseNumber(const char *begin, const char *end)
{
    if (begin == end || end - begin > maxDigits)
        return -1;
    qint64 value = 0;
    for (const char *p = begin; p != end; ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        value = value * 10 + (*p - '0');
    }
    return value;
}

qint64 linePosition(const char *line, const char *end)
{
    const char *pos = skipTabs(line, end, 1);
    const qint64 value = pos && *pos != '0' ? parseNumber(pos, findTab(pos, end)) : -1;
    return value >= 1 ? value : -1;
}

QList<QByteArray> listFileLines(const QByteArray &text, QList<int> *numbers)
{
    // Editors on Windows start a UTF-8 file with a byte-order mark.
    const QByteArray utf8Mark("\xEF\xBB\xBF");
    const QByteArray body = text.startsWith(utf8Mark) ? text.mid(utf8Mark.size()) : text;
    QList<QByteArray> lines;
    int number = 0;
    for (QByteArray line : body.split('\n')) {
        // Counted before empty lines are skipped: "a\n\nb" gives the numbers 1 and 3.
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
