#ifndef FILTERVALUES_H
#define FILTERVALUES_H

// A line's values against one comparison of -i/-e, for FilterEvaluator.

#include "filterexpr.h"

namespace filtervalues {

// "." or nothing.
bool isMissing(const char *begin, const char *end);
bool isEquality(FilterExpression::Op op);
// The value is the node's text, byte for byte.
bool equalsText(const FilterExpression::Node &node, const char *begin, const char *end);
bool comparesNumber(const FilterExpression::Node &node, double value);
// Whether op holds between the value [begin, end) and the node's.
bool compares(const FilterExpression::Node &node, const char *begin, const char *end);
// Any of the comma-separated values in [begin, end), or only the index-th.
bool anyValueCompares(const FilterExpression::Node &node, const char *begin, const char *end, int index,
                      bool missingIsNumber = false);
bool typeHolds(const FilterExpression::Node &node, int types);
// An INFO tag's test on the line's INFO column [begin, end).
bool infoTagHolds(const FilterExpression::Node &node, const char *begin, const char *end);
bool filterHolds(const FilterExpression::Node &node, const char *begin, const char *end);
// The class a GT subfield [begin, end) belongs to, as bcftools tells them.
bool genotypeIs(const QByteArray &wanted, const char *begin, const char *end);

} // namespace filtervalues

#endif // FILTERVALUES_H
