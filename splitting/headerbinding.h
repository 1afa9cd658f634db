#ifndef HEADERBINDING_H
#define HEADERBINDING_H

// The names a request gives in -i/-e and -k, checked against the header of
// the input before anything is created, alike for a run and a plan.

#include "failure.h"
#include "split.h"

struct HeaderBinding
{
    FilterExpression filter;            // bound to the header's tags
    QList<QByteArray> absentKeptTags;   // -k's tags the header does not define
    QList<QByteArray> filterCommaLists;  // FilterExpression::commaLists()
};

// The first name or comparison the header rules out (FilterTag,
// FilterTagUndefined, FilterNameUndefined, FilterComparison), or a -k list
// that keeps no FORMAT tag the header defines (KeptTagsUndefined).
Failure bindToHeader(const SplitRequest &request, const QByteArray &headerBlock, HeaderBinding &binding);

// A FMT/TAG[S:N] of the filter whose S is past the samples of a planned
// file, as bcftools +split refuses it (FilterComparison), before anything
// is created.
Failure filterSamplesFailure(const FilterExpression &filter, const SamplePlan &plan);

#endif // HEADERBINDING_H
