#ifndef INDEXFIT_H
#define INDEXFIT_H

#include <htslib/bgzf.h>
#include <htslib/hts.h>

#include <QtGlobal>

#include <cstdint>
#include <functional>

// The index's number of the contig of the record that starts at a virtual
// offset of the file, or -1 when no record starts there.
using RecordContigAt = std::function<int(uint64_t offset)>;

// Whether an index fits the file of fileSize bytes it lies beside, read in
// a few blocks: each contig's records, in file order, begin with one of that
// contig (at a block of the file, at a record's start) where the previous
// contig's end, the first at dataStart (the virtual offset after the
// header), and the last one's end is where the data ends. An index made
// for another file, or before the file was rewritten shorter or longer
// within the second its age is told to, points elsewhere, and hides or
// invents records. declaredLength(tid): the contig's length as the header
// gives it, 0 when it gives none. Leaves the file at its start.
bool indexFitsFile(BGZF *file, uint64_t dataStart, qint64 fileSize, const hts_idx_t *index,
                   const std::function<hts_pos_t(int)> &declaredLength, const RecordContigAt &contigAt);

#endif // INDEXFIT_H
