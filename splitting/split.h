#ifndef SPLIT_H
#define SPLIT_H

#include "failure.h"
#include "filesatstop.h"
#include "filltags.h"
#include "filterexpr.h"
#include "genotypetally.h"
#include "keeptags.h"
#include "regions.h"
#include "sampleplan.h"
#include "tabixcheck.h"
#include "variantstats.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <utility>
#include <optional>

class FileSystem;
class IndexFileWriter;
struct SplitOutcome;
struct SplitRequest;

// What files a run writes: plain or BGZF-compressed VCF files, or BCF files,
// and which index the compressed ones get.
struct OutputFiles
{
    // Bcf: BGZF-compressed BCF at compressionLevel with a .csi (index None:
    // without); UncompressedBcf: BCF in stored BGZF blocks, without index
    // unless indexUncompressedBcf.
    enum class Format { SameAsInput, Plain, Compressed, Bcf, UncompressedBcf };
    enum class Index { Tbi, Csi, None };

    Format format = Format::SameAsInput;
    // 0 (stored) to 9. 5 rather than bgzip's 6: about a fifth less CPU time
    // for files about 2 % larger.
    int compressionLevel = 5;
    Index index = Index::Tbi;  // .csi anyway where a position is beyond .tbi's reach
    // Uncompressed BCF gets its .csi too, as bcftools view -W -Ou writes it.
    bool indexUncompressedBcf = false;

    bool writesBcf() const { return format == Format::Bcf || format == Format::UncompressedBcf; }
};

// Which data lines go to the files: those in the regions and targets, and
// to each file those its filters let through.
struct LineChoice
{
    // A line whose FORMAT starts with GT goes only to the files of which a
    // sample's GT holds an allele index other than 0 (GT as in the input,
    // whether kept or not).
    bool altOnly = false;
    // -i: a file gets a line only when the filter holds for it; -e
    // (excludeFilter): only when it does not. No filter when empty.
    FilterExpression filter;
    bool excludeFilter = false;
    // Only data lines that meet one of the regions, when selectRegions; none
    // when there are no regions. A compressed input with an index beside it
    // is read only where the regions lie.
    bool selectRegions = false;
    QList<Region> regions;
    RegionOverlap regionsOverlap = RegionOverlap::Record;
    // Only data lines that meet one of the targets (none of them, with
    // excludeTargets), when selectTargets; the whole input is read.
    bool selectTargets = false;
    bool excludeTargets = false;
    QList<Region> targets;
    RegionOverlap targetsOverlap = RegionOverlap::Position;
};

// How each file's lines are rewritten from the input's.
struct LineRewrite
{
    // Only these INFO and FORMAT tags are kept, when keepTags.
    bool keepTags = false;
    KeptTags keptTags;
    // In each file, the ALT alleles none of its samples carries in GT go, as
    // bcftools view -a leaves the line (Number=A, R and G values with them).
    bool trimAltAlleles = false;
    // Each file's first ALT <*>, <NON_REF> or <X> goes, as bcftools view -A
    // and -AA leave the line: where another ALT stays (after trimAltAlleles),
    // or at every line.
    enum class UnseenAllele { Kept, AtVariantLines, AtEveryLine };
    UnseenAllele trimUnseenAllele = UnseenAllele::Kept;
    // Each file's INFO/AC and AN (AF and NS where the header defines them)
    // from the file's own genotypes, as bcftools view -s and +fill-tags
    // write them; the cohort's otherwise.
    bool updateInfo = false;
    // Besides AC and AN, the tags bcftools +fill-tags -t LIST writes from
    // each file's own samples, their ##INFO lines added where missing.
    FillTags fillTags;

    bool rewritesInfo() const { return updateInfo || fillTags.any(); }
};

// What a run tells of its files besides writing them.
struct FileReport
{
    // The outcome's files tell their genotypes (WrittenFile::genotypes).
    bool countGenotypes = false;
    // summary.tsv beside the files: what each holds, as counted (so
    // countGenotypes too).
    bool writeSummary = false;
    // The text a stopped run leaves beside its files (stopNoteName), in the
    // front end's words; none when null.
    QByteArray (*stopNote)(const SplitRequest &request, const SplitOutcome &outcome) = nullptr;
    // stats.txt beside the files: what bcftools stats -s SAMPLES writes of
    // the input's lines in the regions and targets, for the run's samples
    // (whatever lines -i/-e and --alt-only give the files); not after a stop
    // before the last line.
    bool writeStats = false;
    // The outcome's countedSamples, as stats.txt counts them (writeStats
    // gives them too), without writing it.
    bool countStats = false;

    bool countsStats() const { return writeStats || countStats; }
};

// Where a run reads and writes, and the resources it takes. Only the thread
// count is the user's; tests and the fuzzer change the rest.
struct SplitLimits
{
    int threads = 0;                     // that write and compress the files; the usable processors when 0
    FileSystem *fileSystem = nullptr;    // the real one when null
    size_t chunkSize = 0;                // input read size; a default when 0
    int maxOpenSamples = 0;              // sample files open at once; from the free descriptors when 0
    size_t bufferSize = 0;               // per open sample file; a share of a fixed budget when 0
    IndexFileWriter *indexFileWriter = nullptr;  // htslib's when null
    size_t indexMemory = 0;              // for indexes built while writing; a fixed budget when 0
    size_t readAheadSize = 0;            // each of a gzip input's read-ahead buffers; a default when 0
    qint64 readAheadFrom = 0;            // a gzip input's size from which a thread decompresses ahead; a default when 0
};

// Split the multi-sample VCF at inputPath into one VCF per sample. The files
// go into a new directory beside the input (name_samples, name_samples2 ...
// name_samples10), or into outputDirectory when it is given, which the run
// creates, or takes as it is when it exists and is empty. Paths are bytes as
// the file system takes them.
struct SplitRequest
{
    QByteArray inputPath;
    // Inputs read after inputPath, in order, as one: the same samples in the
    // same order, their headers merged as `bcftools concat` merges them.
    QList<QByteArray> moreInputPaths;
    QByteArray outputDirectory;
    OutputFiles output;
    SampleChoice samples;
    // Names the input lacks are left out of samples and told
    // (SplitOutcome::unknownSamples) instead of failing the run.
    bool forceSamples = false;
    LineChoice lines;
    LineRewrite rewrite;
    FileReport report;
    SplitLimits limits;
};

// Whoever drives a run hears of it here, on the run's thread.
class SplitObserver
{
public:
    virtual ~SplitObserver();
    // Asked once per data line, and while a read waits for a pipe.
    virtual bool stopRequested() = 0;
    // The samples are chosen; the files come next: sampleCount samples
    // in fileCount files (more samples than files with groups).
    virtual void started(int sampleCount, int fileCount);
    // Every 5000 data lines of each pass, with the samples that pass writes
    // (all of them in a run of one pass).
    virtual void linesDone(qint64 lines, int sampleCount);
    // How much of the run is done, as bytes of the file (compressed ones
    // for a compressed file) whose lines are written, over its size: it
    // rises once, however many passes a run takes, about ten times a second
    // at most, to the size when the files are complete and indexed; the
    // index step has the part of it that its expected time has of the run's
    // (told from the writing's pace), so the first report waits for that
    // pace. Never for an input of unknown size (a pipe).
    virtual void progressed(qint64 bytesDone, qint64 bytesTotal);
    // The sample directory, as soon as the run has created it.
    virtual void directoryCreated(const QByteArray &path);
};

// One file a run wrote, as it stands when the run ends.
struct WrittenFile
{
    QByteArray name;              // in the run's directory
    QList<QByteArray> samples;    // as its column line names them
    qint64 dataLines = 0;
    QByteArray indexName;         // empty when it has no index
    std::optional<GenotypeCounts> genotypes;  // when the request counts them
    // With the outcome's countedSamples: its samples' places there (by
    // column, so a renamed sample's too).
    QList<int> countedSamples;
};

// One of the run's samples and what stats.txt tells of it (PSC, PSI).
struct CountedSample
{
    QByteArray name;  // as the input's column line names it
    SampleStats stats;
};

// How a run ended. A failed run has removed all it made.
struct SplitOutcome
{
    enum class Status { Done, Stopped, Failed };

    // Why the files have no indexes.
    struct NotIndexed
    {
        // Stopped: a stop came before the indexes were all made; none was kept.
        enum class Kind { None, LinesNotIndexable, IndexFailed, Stopped };
        Kind kind = Kind::None;
        TabixCheck::Problem problem;  // LinesNotIndexable
        QByteArray file;              // IndexFailed: the first file htslib refused,
        int code = 0;                 // and why (errno)
    };

    Status status = Status::Done;
    Failure failure;
    NotIndexed notIndexed;
    // Data lines without one field per sample, and the first one's line
    // number (header lines included, from 1) in its input (from 0: the
    // request's inputPath, then moreInputPaths).
    qint64 raggedLines = 0;
    qint64 firstRaggedLine = 0;
    int firstRaggedInput = 0;
    QByteArray directory;  // empty when none was made or it was removed
    // Where a stop left the files; a stop after the last data line leaves
    // every file complete. partialLines counts only the data lines the
    // request's regions and targets choose (so the same with and without the
    // input's index); each partial file holds those of them that its
    // altOnly and filter let through.
    FilesAtStop atStop;
    QList<QByteArray> indexPaths;  // the index files made
    // The regions' contigs that the input does not hold, and those it holds
    // (its ##contig lines', its index's and its lines'); a run stopped
    // before the end of its lines tells none.
    QList<QByteArray> absentContigs;
    QList<QByteArray> inputContigs;
    // With forceSamples, the names chosen that no sample of the input has,
    // each once, in the order given.
    QList<QByteArray> unknownSamples;
    // Each input whose index (the second of each pair) did not fit it: it
    // was read whole.
    QList<std::pair<QByteArray, QByteArray>> unfitIndexes;
    // The tags -k names that the header does not define (INFO/X, FMT/Y),
    // kept as if unnamed.
    QList<QByteArray> absentKeptTags;
    // The filter's comparisons whose text holds a comma, read as "or".
    QList<QByteArray> filterCommaLists;
    // Each file of a done or stopped run, in the order the plan made them.
    QList<WrittenFile> files;
    // summary.tsv, beside the files, when written (after a stop too).
    QByteArray summaryName;
    // The stop note beside the files (stopNoteName), when written.
    QByteArray stopNoteName;
    // stats.txt, beside the files, when written.
    QByteArray statsName;
    // With countsStats(), stats.txt's numbers of each of the run's samples,
    // each once, in the order the files first hold them; none after a stop
    // before the last line.
    QList<CountedSample> countedSamples;
};

// The file a stopped run leaves beside its files to say so: no sample's
// file (.vcf, .vcf.gz, .bcf), index or summary.tsv can take its name.
constexpr char stopNoteName[] = "STOPPED.txt";

SplitOutcome splitVcf(const SplitRequest &request, SplitObserver &observer);

#endif // SPLIT_H
