#ifndef INDEXFILEWRITER_H
#define INDEXFILEWRITER_H

#include "filesystem.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <string>
#include <vector>

class InMemoryIndex;

// Writes the index files (.tbi, .csi) of the BGZF-compressed VCF and BCF
// files: from a written file read again, or from the InMemoryIndex built
// while it was written. htslib's, unless a test puts a failing one in its
// place (htslib writes only to disk).
class IndexFileWriter
{
public:
    virtual ~IndexFileWriter();
    // Reads the file at path again and writes its index at indexPath: CSI
    // when csi, else TBI (a .bcf file's is CSI); 0 or minus an errno code.
    virtual int writeFromFile(const QByteArray &path, const QByteArray &indexPath, bool csi) = 0;
    // Writes a finished InMemoryIndex at indexPath; 0 or minus an errno code.
    virtual int writeFromMemory(InMemoryIndex &index, const QByteArray &indexPath,
                                const std::vector<std::string> &contigNames) = 0;

    static IndexFileWriter &htslib();
};

// The first file in order that could not be indexed, and why (an errno code).
struct IndexFailure
{
    qsizetype file = -1;
    int code = 0;

    explicit operator bool() const { return file >= 0; }
};

// One file's job, by its number: 0 or minus an errno code.
using FileJob = std::function<int(qsizetype file)>;
// Told how many files are done.
using FilesDone = std::function<void(qsizetype done)>;

// How far the making of the index files has come: the files read again for
// their indexes, which goes first, then the indexes saved from memory.
struct IndexStepDone
{
    qsizetype reread = 0;
    qsizetype toReread = 0;
    qsizetype saved = 0;
    qsizetype toSave = 0;
};
using IndexStepTold = std::function<void(const IndexStepDone &done)>;

// The threads that make the index files: reading a file again waits on the
// processor, saving an index from memory on the disk.
struct IndexThreads
{
    int rereading = 1;
    int saving = 1;
};

// Runs job(i) for every file i < count on `threads` threads, the calling one
// among them, until one fails or stopRequested() (asked on the calling
// thread only, between its files) turns true; a stop lets each other thread
// finish the file at hand. done(n), on the calling thread too, follows each
// of its files that succeeds. Jobs must be safe to run at once.
IndexFailure forEachFile(qsizetype count, int threads, const FileJob &job, const StopCheck &stopRequested,
                         const FilesDone &done = nullptr);

// Writes indexPaths[i], the index of the compressed VCF file paths[i], by
// reading the file again (writeFromFile()), for every file, on `threads`
// threads, until stopRequested() turns true; done(n) as forEachFile()'s.
// After a failure some indexes may be missing or partial.
IndexFailure rereadForIndexes(IndexFileWriter &writer, const QList<QByteArray> &paths,
                              const QList<QByteArray> &indexPaths, bool csi, int threads,
                              const StopCheck &stopRequested, const FilesDone &done = nullptr);

#endif // INDEXFILEWRITER_H
