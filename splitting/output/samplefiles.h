#ifndef SAMPLEFILES_H
#define SAMPLEFILES_H

#include "failure.h"
#include "indexfilewriter.h"
#include "inmemoryindex.h"
#include "outputfile.h"
#include "samplenames.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <vector>

// What a run writes: its directory, one file per sample and their indexes.
// It removes all of it, and only what it made, unless committed: a folder
// the user gave empty stays.
class SampleFileSet
{
public:
    // compressionLevel: a BGZF level, for compressed files only; bcf: BCF
    // files (always BGZF, level 0 for uncompressed BCF).
    SampleFileSet(FileSystem &fileSystem, bool compressed, int compressionLevel, bool bcf = false);
    ~SampleFileSet();
    SampleFileSet(const SampleFileSet &) = delete;
    SampleFileSet &operator=(const SampleFileSet &) = delete;

    // Creates the first candidate that can be, or takes the folder the user
    // named as it is when it exists and is empty; otherwise says which name
    // failed last, and why.
    Failure createDirectory(const DirectoryChoice &choice);
    const QByteArray &directory() const { return sampleDirectory; }

    // Every file gets its header part before any data line is read, so a
    // stop still leaves one complete-headed file per sample. foldsCase: as
    // FileSystem::foldsCase() tells of the directory.
    Failure createFiles(const QList<QByteArray> &fileStems, const QList<QByteArray> &sampleNames,
                        const QByteArray &headerBlock, bool foldsCase);
    int count() const { return int(samplePaths.size()); }
    const QList<QByteArray> &paths() const { return samplePaths; }
    bool compressed() const { return compressedFiles; }
    bool bcf() const { return bcfFiles; }

    // Opens a sample's file, made by createFiles(), to append to it; its
    // errorCode() tells whether that failed.
    OutputFile reopen(int sample, size_t bufferSize);
    // The failure to reopen a sample's file, or to write to it.
    Failure openFailure(int sample, int code) const;
    Failure writeFailure(int sample, int code) const;
    // Ends the files of samples [first, count()): compressed ones need their
    // end-of-file block. indexes: one per sample, or null.
    Failure finishFrom(int first, InMemoryIndex *indexes);

    // Writes the index beside each file, path.csi or path.tbi, by reading
    // it again, until stop() turns true; told, on the calling thread, how far
    // it has come. A file that htslib refuses takes every index away: none
    // is better than a wrong one.
    IndexFailure indexByRereading(IndexFileWriter &writer, bool csi, int threads, const StopCheck &stop,
                                  const IndexStepTold &told);
    // Saves indexes[i], built while writing, as the index of file i, until
    // stop() turns true, but first reads again the files whose index was
    // deferred. On failure, as indexByRereading().
    IndexFailure saveInMemoryIndexes(IndexFileWriter &writer, std::vector<InMemoryIndex> &indexes,
                                     const std::vector<std::string> &contigNames, IndexThreads threads,
                                     const StopCheck &stop, const IndexStepTold &told);
    const QList<QByteArray> &indexPaths() const { return indexes; }
    void removeIndexes();

    // A file of the run's own beside the samples' (summary.tsv), whose name
    // no sample's file can take: theirs end in .vcf or .vcf.gz.
    Failure writeRunFile(const char *name, const QByteArray &text);

    // Keeps what was made.
    void commit() { committed = true; }

private:
    Failure createFile(int sample, const QByteArray &stem, const QByteArray &header, SampleFileNames &names);
    void nameIndexes(bool csi);
    void removeAll();

    FileSystem &fileSystem;
    const bool compressedFiles;
    const bool bcfFiles;
    const int level;
    QByteArray sampleDirectory;
    bool madeDirectory = false;
    QList<QByteArray> samplePaths;
    std::vector<FileState> states;
    QList<QByteArray> indexes;
    QList<QByteArray> runFiles;
    bool committed = false;
};

#endif // SAMPLEFILES_H
