#ifndef INDEXBUILDER_H
#define INDEXBUILDER_H

#include "filesystem.h"

#include <QByteArray>
#include <QList>

// Writes the tabix index of a BGZF-compressed VCF file. htslib's, unless a
// test puts a failing one in its place.
class IndexWriter
{
public:
    virtual ~IndexWriter();
    // CSI when csi, else TBI; 0 or minus an errno code.
    virtual int writeIndex(const QByteArray &path, const QByteArray &indexPath, bool csi) = 0;

    static IndexWriter &htslib();
};

// The first file in order that could not be indexed, and why (an errno code).
struct IndexFailure
{
    qsizetype file = -1;
    int code = 0;

    explicit operator bool() const { return file >= 0; }
};

// Writes indexPaths[i], the index of the compressed VCF file paths[i], for
// every file, two files at a time, until stopRequested() (asked on the
// calling thread only) turns true. After a failure some indexes may be
// missing or partial.
IndexFailure buildIndexes(IndexWriter &writer, const QList<QByteArray> &paths, const QList<QByteArray> &indexPaths,
                          bool csi, const StopCheck &stopRequested);

#endif // INDEXBUILDER_H
