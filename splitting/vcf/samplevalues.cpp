/*
 * Computes one number per expression from the chosen samples of a data line. startLine() looks up
 * each expression's source key in FORMAT once per line; compute() then reads those places, so it
 * has to follow startLine() for the same line. Results overwrite values, in the order of the
 * expressions.
 */
#include "samplevalues.h"

#include "vcfline.h"

#include <algorithm>
#include <charconv>

namespace {

using Function = SampleExpression::Function;

// The numbers of one sample's subfield, comma-separated.
template<typename Take>
void forEachNumber(const SampleField &subfield, Take take)
{
    for (const char *value = subfield.begin; value < subfield.end;) {
        const char *const valueEnd = findByte(value, subfield.end, ',');
        double number = 0;
        const auto [end, error] = std::from_chars(value, valueEnd, number);
        // A "." does not parse and is skipped, as is a number with text after it: "3,.,5" gives 3
        // and 5.
        if (error == std::errc() && end == valueEnd)
            take(number);
        value = valueEnd + 1;
    }
}

} // namespace

SampleValues::SampleValues(const QList<SampleExpression> &expressions)
    : expressions(expressions), places(size_t(expressions.size()), -1), values(size_t(expressions.size()), 0.0)
{
}

void SampleValues::startLine(const char *line, const char *formatEnd)
{
    const char *const format = skipTabs(line, formatEnd, 8);
    for (qsizetype i = 0; i < expressions.size(); ++i) {
        const QByteArray &source = expressions.at(i).source;
        // Without a FORMAT column the place is -1, which makes computed() return 0.
        places[size_t(i)] = format ? formatKeyPlace(format, formatEnd, source.constData(), size_t(source.size())) : -1;
    }
}

void SampleValues::compute(const SampleField *fields, const int *columns, const int *columnsEnd)
{
    for (qsizetype i = 0; i < expressions.size(); ++i)
        values[size_t(i)] = computed(expressions.at(i), places[size_t(i)], fields, columns, columnsEnd);
}

double SampleValues::computed(const SampleExpression &expression, int place, const SampleField *fields,
                              const int *columns, const int *columnsEnd) const
{
    if (place < 0 || expression.function == Function::MissingFraction)
        return 0;
    double sum = 0;
    double low = 0;
    double high = 0;
    int count = 0;
    for (const int *column = columns; column != columnsEnd; ++column) {
        forEachNumber(subfieldAt(fields[*column], place), [&](double number) {
            sum += number;
            // The first number replaces the initial 0, so 5 and 9 give a minimum of 5, not 0.
            low = count == 0 ? number : std::min(low, number);
            high = count == 0 ? number : std::max(high, number);
            ++count;
        });
    }
    switch (expression.function) {
    case Function::Mean:
        // Divides by the numbers read, not by the samples: "2,4" and "9" give 15 / 3 = 5.
        return count > 0 ? sum / count : 0;
    case Function::Min:
        return low;
    case Function::Max:
        return high;
    case Function::Sum:
    case Function::MissingFraction:
    default:
        return sum;
    }
}
