#ifndef SAMPLEVALUES_H
#define SAMPLEVALUES_H

#include "filltags.h"
#include "genotype.h"

#include <vector>

// The values of --fill-tags' FUNC(FORMAT/TAG) expressions over one file's
// samples, as bcftools computes them: every number of the subfield counts,
// "." and what is no number do not; sum, mean, min and max of none are 0.
// startLine() once a line, compute() once a file; nothing allocates.
class SampleValues
{
public:
    explicit SampleValues(const QList<SampleExpression> &expressions);

    // line: a data line; formatEnd: the end of its FORMAT column.
    void startLine(const char *line, const char *formatEnd);
    void compute(const SampleField *fields, const int *columns, const int *columnsEnd);
    // Of expression i, in the order given; F_MISSING's is not computed here.
    double value(int expression) const { return values[size_t(expression)]; }

private:
    double computed(const SampleExpression &expression, int place, const SampleField *fields, const int *columns,
                    const int *columnsEnd) const;

    const QList<SampleExpression> expressions;
    std::vector<int> places;  // of each expression's source in FORMAT; -1 when absent
    std::vector<double> values;
};

#endif // SAMPLEVALUES_H
