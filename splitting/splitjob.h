#ifndef SPLITJOB_H
#define SPLITJOB_H

#include "selection.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <functional>

class FileSystem;

// How a split run talks to whoever drives it: status messages out, the stop
// flag in (asked once per data line, and while a read waits for a pipe).
struct SplitReport
{
    std::function<void(const QString &)> message;
    std::function<bool()> stopRequested;
    // How much of the input is done, as bytes of the file (compressed ones for
    // a compressed file) over its size: it rises once to the size, however
    // many passes a run takes, about ten times a second at most. Never for an
    // input of unknown size (a pipe). Optional.
    std::function<void(qint64 bytesDone, qint64 bytesTotal)> progress;
    // The sample directory, as soon as the run has created it. Optional.
    std::function<void(const QByteArray &path)> directoryCreated;
    // Right after a failure message: the path concerned and why, as
    // "PATH: REASON". Optional.
    std::function<void(const QString &detail)> failureDetail;
    // A stop ended the run; every file holds at least the first dataLines
    // data lines (files of groups not reached hold none). Optional.
    std::function<void(qint64 dataLines)> stopped;
};

// What the sample files are: plain or BGZF-compressed VCF, which index the
// compressed ones get, and which data lines they hold.
struct SplitOptions
{
    enum class Format { SameAsInput, Plain, Compressed };
    enum class Index { Tbi, Csi, None };

    Format format = Format::SameAsInput;
    // 0 (stored) to 9. 5 rather than bgzip's 6: about a fifth less CPU time
    // for files about 2 % larger.
    int compressionLevel = 5;
    Index index = Index::Tbi;  // .csi anyway where a position is beyond .tbi's reach
    // Only these samples get a file, when selectSamples; all but these with
    // excludeSamples.
    bool selectSamples = false;
    bool excludeSamples = false;
    QList<ChosenSample> samples;
    // A line whose FORMAT starts with GT goes only to the samples whose GT
    // holds an allele index other than 0.
    bool altOnly = false;
    // Only data lines whose CHROM and POS lie in one of the regions, when
    // selectRegions; none when there are no regions.
    bool selectRegions = false;
    QList<Region> regions;
};

// Where a run reads and writes, and the sizes it works with. Only tests and
// the fuzzer change them.
struct SplitSettings
{
    FileSystem *fileSystem = nullptr;  // the real one when null
    size_t chunkSize = 0;              // input read size; a default when 0
    int maxOpenSamples = 0;            // sample files open at once; from the system's limit when 0
    size_t bufferSize = 0;             // per open sample file; a share of a fixed budget when 0
};

// Splits the multi-sample VCF at inputPath into one VCF per sample. The files
// go into a new directory beside the input (name_samples, name_samples2 ...
// name_samples10), or into outputDirectory when it is given, which the run
// creates. Paths are bytes as the file system takes them. Every outcome is
// reported as a message; a run that fails removes what it created.
void splitVcf(const QByteArray &inputPath, const QByteArray &outputDirectory, const SplitReport &report,
              const SplitOptions &options = SplitOptions(), const SplitSettings &settings = SplitSettings());

#endif // SPLITJOB_H
