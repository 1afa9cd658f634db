#ifndef INDEXEDCOMPARISON_H
#define INDEXEDCOMPARISON_H

#include <QByteArray>
#include <QString>

// Any bytes make a sorted VCF (deletions, insertions, END=, a contig named
// with colons), regions and an overlap rule; written as BGZF with a .tbi or
// .csi, or as BCF with a .csi, on disk where htslib can index it. A split
// through the index must write what a split of the whole file writes. Returns
// what differs, or an empty string.
QString indexedDifference(const QByteArray &bytes);

#endif // INDEXEDCOMPARISON_H
