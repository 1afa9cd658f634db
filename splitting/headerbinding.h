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

#endif // HEADERBINDING_H
