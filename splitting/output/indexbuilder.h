#ifndef INDEXBUILDER_H
#define INDEXBUILDER_H

#include "filesystem.h"

#include <QByteArray>
#include <QList>

#include <string>
#include <vector>

class IndexWriter;

// Makes the index files of BGZF-compressed VCF files: by reading a written
// file, or by saving an index built while it was written. htslib's, unless a
// test puts a failing one in its place (htslib writes only to disk).
class IndexFileMaker
{
public:
    virtual ~IndexFileMaker();
    // Reads the file at path: CSI when csi, else TBI (a .bcf file's is CSI);
    // 0 or minus an errno code.
    virtual int writeIndex(const QByteArray &path, const QByteArray &indexPath, bool csi) = 0;
    // Saves a finished IndexWriter; 0 or minus an errno code.
    virtual int saveIndex(IndexWriter &index, const QByteArray &indexPath,
                          const std::vector<std::string> &contigNames) = 0;

    static IndexFileMaker &htslib();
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
IndexFailure buildIndexes(IndexFileMaker &writer, const QList<QByteArray> &paths, const QList<QByteArray> &indexPaths,
                          bool csi, const StopCheck &stopRequested);

#endif // INDEXBUILDER_H
