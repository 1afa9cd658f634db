/*
 * Words why a filter comparison is ruled out, picked by failure.code, and quotes the comparison
 * from failure.subject. A code without its own case is told as a number compared with a text.
 */
#include "filtertexts.h"

QString filterComparisonText(const Failure &failure)
{
    const QString comparison = QString::fromUtf8(failure.subject);
    switch (failure.code) {
    case FilterStringWithNumber:
        return QStringLiteral("The filter compares a String tag with a number: ") + comparison;
    case FilterNegatedSample:
        return QStringLiteral("The filter puts ! before a FORMAT tag: ") + comparison;
    case FilterSampleIndexTooLarge:
        return QStringLiteral("The filter's sample index is too large: %1 (a file may hold only %2, counted from 0)")
            .arg(comparison)
            .arg(failure.count);
    default:
        return QStringLiteral("The filter compares a number with a text: ") + comparison;
    }
}
