#include "splitjob.h"

#include "blockwriter.h"
#include "filesystem.h"
#include "indexbuilder.h"
#include "indexcheck.h"
#include "linereader.h"
#include "outputfile.h"
#include "samplenames.h"
#include "tabscan.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <sys/resource.h>
#include <system_error>
#include <vector>

namespace {

const char columnHeaderPrefix[] = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\t";
constexpr int fixedColumns = 9;
constexpr qint64 progressInterval = 5000;
constexpr size_t outputBudget = size_t(64) << 20;
// Fuller buffers make fuller BGZF blocks, which compress better.
constexpr size_t compressedOutputBudget = size_t(128) << 20;
constexpr size_t minBufferSize = size_t(4) << 10;
constexpr size_t maxBufferSize = size_t(1) << 20;
constexpr int openSampleCeiling = int(outputBudget / minBufferSize);
constexpr int reservedDescriptors = 16;

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Lets a large cohort keep all its files open at once where the system allows.
void raiseOpenFileLimit()
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// How many sample files one pass may keep open, given the descriptor limit.
int openSampleCapacity()
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return openSampleCeiling;
    const qint64 inUse = std::max<qint64>(QDir(QStringLiteral("/proc/self/fd")).count(), 3);
    const qint64 free = qint64(limit.rlim_cur) - inUse - reservedDescriptors;
    return int(std::clamp<qint64>(free, 1, openSampleCeiling));
}

// Turns the bytes read in each pass into one rise from 0 to the input's
// size over all passes, sent at most every tenth of a second.
class ProgressMeter
{
public:
    explicit ProgressMeter(const SplitReport &report) : report(report) {}

    void start(qint64 inputSize, int passes)
    {
        size = report.progress ? inputSize : 0;
        plannedPasses = passes;
    }

    void update(int pass, qint64 readInPass)
    {
        const auto now = std::chrono::steady_clock::now();
        if (size <= 0 || now - lastSent < interval)
            return;
        lastSent = now;
        plannedPasses = std::max(plannedPasses, pass + 1);
        send((qint64(pass) * size + std::min(readInPass, size)) / plannedPasses);
    }

    void finish() { send(size); }

private:
    static constexpr std::chrono::milliseconds interval{100};

    void send(qint64 done)
    {
        if (size <= 0 || done <= sent)
            return;
        sent = done;
        report.progress(done, size);
    }

    const SplitReport &report;
    qint64 size = 0;
    int plannedPasses = 1;
    qint64 sent = 0;
    std::chrono::steady_clock::time_point lastSent;
};

class SplitJob
{
public:
    SplitJob(const SplitReport &report, const SplitOptions &options, const SplitSettings &settings)
        : report(report)
        , options(options)
        , fileSystem(settings.fileSystem ? *settings.fileSystem : FileSystem::real())
        , maxOpenSamples(settings.maxOpenSamples)
        , bufferSize(settings.bufferSize)
        , input(fileSystem, report.stopRequested,
                settings.chunkSize ? settings.chunkSize : LineReader::defaultChunkSize)
        , progress(report)
    {
    }

    void run(const QByteArray &inputPath, const QByteArray &outputDirectory);

private:
    enum class PassResult { Completed, Stopped, Failed };

    void split(const QByteArray &inputPath, const QByteArray &outputDirectory);
    bool readColumnHeader();
    bool chooseSamples();
    bool checkFileStems(const QSet<int> &given);
    int chosenCount() const { return int(columns.size()); }
    bool fitsOnePassIfUnseekable(int capacity);
    bool createSampleDirectory(const QByteArray &outputDirectory);
    bool createSampleFiles();
    bool createSampleFile(int sample, QSet<QByteArray> &usedNames);
    bool splitDataLines(int capacity);
    bool openGroup(int first, int capacity, SampleGroup &group);
    bool finishFilesFrom(int first);
    bool skipToDataLines();
    PassResult splitPass(SampleGroup &group, int pass);
    size_t linesBeforeStop(const char *lines, size_t size, bool reportProgress, bool &stopped);
    void takeLine(const char *line, const char *lineEnd, const char *next, bool firstPass);
    void countIfRagged(const char *line, const char *lineEnd);
    void failWritingGroup(const SampleGroup &group);
    bool closeGroup(SampleGroup &group);
    void indexSampleFiles();
    int outputLevel() const { return compressed ? options.compressionLevel : OutputFile::plainText; }
    void failOpening(int sample, int code);
    void fail(const QString &message, const QByteArray &path = QByteArray(), const QString &reason = QString());
    void failWriting(const QByteArray &path, int code)
    {
        fail(QStringLiteral("Write error: ") + systemReason(code), path, systemReason(code));
    }
    void failReading()
    {
        const QString reason = readErrorReason(input.errorCode());
        fail(QStringLiteral("Read error: ") + reason, inputPath, reason);
    }
    void sendDetail(const QByteArray &path, const QString &reason);
    void removeIndexes();
    void removeOutput();

    const SplitReport &report;
    const SplitOptions &options;
    FileSystem &fileSystem;
    const int maxOpenSamples;
    const size_t bufferSize;
    LineReader input;
    ProgressMeter progress;
    QByteArray headerBlock;
    qint64 headerLineCount = 0;
    QList<QByteArray> sampleNames;
    std::vector<int> columns;     // the sample column of each chosen sample
    QList<QByteArray> fileStems;  // each chosen sample's file name before its suffix
    QByteArray inputPath;
    QByteArray sampleDirectory;
    QList<QByteArray> samplePaths;
    std::vector<FileState> sampleFileStates;
    QList<QByteArray> indexPaths;
    qint64 dataLineCount = 0;   // counted in the first pass
    qint64 passLineCount = 0;   // taken in the current pass
    qint64 raggedLineCount = 0;
    qint64 firstRaggedLine = 0; // counted from 1, header lines included
    std::unique_ptr<RegionFilter> regionFilter;
    std::vector<char> keptLines; // the lines of a run that lie in the regions
    bool compressed = false;
    bool checkIndex = false;
    IndexCheck indexCheck;
};

// A run that cannot go on for want of memory or threads fails like any
// other: one message, and nothing of it left behind.
void SplitJob::run(const QByteArray &inputPath, const QByteArray &outputDirectory)
{
    try {
        split(inputPath, outputDirectory);
    } catch (const std::bad_alloc &) {
        fail(QStringLiteral("Out of memory"));
    } catch (const std::system_error &error) {
        fail(QStringLiteral("Unable to start a thread: ") + QString::fromLocal8Bit(error.code().message()));
    }
}

void SplitJob::split(const QByteArray &inputFile, const QByteArray &outputDirectory)
{
    inputPath = inputFile;
    if (options.selectRegions)
        regionFilter = std::make_unique<RegionFilter>(options.regions);
    if (!input.open(inputPath, regionFilter.get())) {
        if (!input.stopped()) {
            report.message(QStringLiteral("Unable to open file"));
            sendDetail(inputPath, systemReason(input.errorCode()));
        }
        return;
    }
    compressed = options.format == SplitOptions::Format::Compressed
        || (options.format == SplitOptions::Format::SameAsInput && input.isCompressed());
    checkIndex = compressed && options.index != SplitOptions::Index::None;
    if (!readColumnHeader()) {
        if (input.failed())
            failReading();
        else if (!input.stopped())
            fail(QStringLiteral("Multi-sample VCF not found"), inputPath,
                 QStringLiteral("no line starts with #C (the column line)"));
        return;
    }
    if (sampleNames.size() < 2) {
        fail(QStringLiteral("Multi-sample VCF not found"), inputPath,
             QStringLiteral("the column line names %1 sample(s), not two or more").arg(sampleNames.size()));
        return;
    }
    if (!chooseSamples())
        return;
    if (checkIndex)
        indexCheck.addHeader(headerBlock);
    report.message(QStringLiteral("Processing ") + QString::number(chosenCount())
                   + QStringLiteral(" samples"));
    raiseOpenFileLimit();
    const int capacity = maxOpenSamples > 0 ? maxOpenSamples : openSampleCapacity();
    if (!fitsOnePassIfUnseekable(capacity))
        return;
    if (!createSampleDirectory(outputDirectory))
        return;
    if (!createSampleFiles() || !splitDataLines(capacity))
        return;
    // A stopped run is not kept waiting for indexes.
    if (checkIndex && !report.stopRequested())
        indexSampleFiles();
    if (raggedLineCount > 0) {
        report.message(QStringLiteral("Note: %1 data lines do not have one field per sample; the first is line %2")
                           .arg(raggedLineCount)
                           .arg(firstRaggedLine));
    }
    report.message(QStringLiteral("Done"));
}

// Collects the header block up to the first line that starts with "#C" and
// takes the sample names from that line's fields 10 onwards.
bool SplitJob::readColumnHeader()
{
    const char *line;
    size_t size;
    while (input.nextLine(line, size)) {
        if (size >= 2 && line[0] == '#' && line[1] == 'C') {
            if (headerLineCount == 0)
                headerBlock = "\n";
            const QList<QByteArray> fields = QByteArray::fromRawData(line, qsizetype(size)).split('\t');
            for (qsizetype i = fixedColumns; i < fields.size(); ++i)
                sampleNames.append(QByteArray(fields.at(i).constData(), fields.at(i).size()));
            return true;
        }
        headerBlock.append(line, qsizetype(size)).append('\n');
        ++headerLineCount;
    }
    return false;
}

// Picks the samples that get a file, in input order, and their file stems.
// A chosen name picks every sample of that name.
bool SplitJob::chooseSamples()
{
    QHash<QByteArray, QByteArray> listed;  // name -> file name given for it
    const QList<ChosenSample> noSamples;
    // A set: cohorts and lists may both run to many thousands of names.
    const QSet<QByteArray> inInput(sampleNames.cbegin(), sampleNames.cend());
    for (const ChosenSample &sample : options.selectSamples ? options.samples : noSamples) {
        if (!inInput.contains(sample.name)) {
            fail(QStringLiteral("Sample not found: ") + QString::fromUtf8(sample.name));
            return false;
        }
        if (!listed.contains(sample.name))
            listed.insert(sample.name, sample.fileName);
    }
    QSet<int> given;
    for (int column = 0; column < sampleNames.size(); ++column) {
        const QByteArray &name = sampleNames.at(column);
        const auto entry = listed.constFind(name);
        if (options.selectSamples && (entry != listed.cend()) == options.excludeSamples)
            continue;
        const bool named = !options.excludeSamples && entry != listed.cend() && !entry->isEmpty();
        if (named)
            given.insert(chosenCount());
        columns.push_back(column);
        fileStems.append(safeFileStem(named ? *entry : name));
    }
    if (columns.empty()) {
        fail(QStringLiteral("No samples chosen"));
        return false;
    }
    return checkFileStems(given);
}

// A file name given for a sample must not be any other sample's.
bool SplitJob::checkFileStems(const QSet<int> &given)
{
    QHash<QByteArray, int> uses;
    for (const QByteArray &stem : std::as_const(fileStems))
        ++uses[stem];
    for (int sample = 0; sample < chosenCount(); ++sample) {
        if (given.contains(sample) && uses.value(fileStems.at(sample)) > 1) {
            fail(QStringLiteral("Output name used twice: ") + QString::fromUtf8(fileStems.at(sample)));
            return false;
        }
    }
    return true;
}

// A pipe can be read only once, so all its samples' files must fit in one pass.
bool SplitJob::fitsOnePassIfUnseekable(int capacity)
{
    if (input.isSeekable() || chosenCount() <= capacity)
        return true;
    report.message(QStringLiteral("Too many samples to read a pipe in one pass: %1 files needed, %2 allowed; "
                                  "give a regular file or raise the open-file limit")
                       .arg(chosenCount())
                       .arg(capacity));
    return false;
}

// Says which name failed last, and why, when none could be created.
bool SplitJob::createSampleDirectory(const QByteArray &outputDirectory)
{
    QList<QByteArray> candidates;
    if (!outputDirectory.isEmpty()) {
        candidates.append(outputDirectory);
    } else {
        const QByteArray stem = inputPath + "_samples";
        candidates.append(stem);
        for (int number = 2; number <= 10; ++number)
            candidates.append(stem + QByteArray::number(number));
    }
    int result = 0;
    for (const QByteArray &candidate : std::as_const(candidates)) {
        result = fileSystem.makeDirectory(candidate);
        if (result == 0) {
            sampleDirectory = candidate;
            if (report.directoryCreated)
                report.directoryCreated(sampleDirectory);
            return true;
        }
    }
    fail(QStringLiteral("Unable to create directory"), candidates.last(), systemReason(-result));
    return false;
}

// Every file gets its header part before any data line is read, so a stop
// still leaves one complete-headed file per sample.
bool SplitJob::createSampleFiles()
{
    QSet<QByteArray> usedNames;
    for (int sample = 0; sample < chosenCount(); ++sample) {
        if (!createSampleFile(sample, usedNames))
            return false;
    }
    return true;
}

bool SplitJob::createSampleFile(int sample, QSet<QByteArray> &usedNames)
{
    const QByteArray &name = sampleNames.at(columns.at(size_t(sample)));
    const QByteArray &stem = fileStems.at(sample);
    const QByteArray directory = sampleDirectory + '/';
    OutputFile file(fileSystem, outputLevel());
    for (int attempt = 1;; ++attempt) {
        const QByteArray fileName = sampleFileName(stem, attempt, compressed ? ".vcf.gz" : ".vcf");
        if (usedNames.contains(fileName))
            continue;
        if (file.create(directory + fileName, 0)) {
            usedNames.insert(fileName);
            samplePaths.append(directory + fileName);
            sampleFileStates.push_back(file.state());
            break;
        }
        // Taken by another sample's file on a case-insensitive file system.
        if (file.errorCode() != EEXIST) {
            fail(QStringLiteral("Unable to create file for sample ") + QString::fromUtf8(name), directory + fileName,
                 systemReason(file.errorCode()));
            return false;
        }
    }
    const QByteArray headerPart = headerBlock + columnHeaderPrefix + name + '\n';
    if (!file.write(headerPart.constData(), size_t(headerPart.size())) || !file.close()) {
        failWriting(samplePaths.last(), file.errorCode());
        return false;
    }
    return true;
}

// Writes the data lines in one pass when every sample file can be open at
// once, otherwise in passes over groups of samples.
bool SplitJob::splitDataLines(int capacity)
{
    const int sampleCount = chosenCount();
    progress.start(input.fileSize(), (sampleCount + capacity - 1) / capacity);
    bool stopped = false;
    int first = 0;
    for (int pass = 0; first < sampleCount && !stopped; ++pass) {
        if (pass > 0 && !skipToDataLines()) {
            failReading();
            return false;
        }
        SampleGroup group;
        if (!openGroup(first, capacity, group))
            return false;
        const PassResult result = splitPass(group, pass);
        if (result == PassResult::Failed)
            return false;
        if (!closeGroup(group))
            return false;
        first = group.last();
        stopped = result == PassResult::Stopped;
        // Files of groups not reached yet are complete too.
        if (stopped && !finishFilesFrom(first))
            return false;
    }
    if (stopped && report.stopped)
        report.stopped(first < sampleCount ? 0 : passLineCount);
    // Passes that read a file as it changed would disagree with each other.
    if (!input.checkUnchanged()) {
        failReading();
        return false;
    }
    if (!stopped)
        progress.finish();
    return true;
}

bool SplitJob::openGroup(int first, int capacity, SampleGroup &group)
{
    const int last = std::min<int>(chosenCount(), first + capacity);
    const size_t budget = compressed ? compressedOutputBudget : outputBudget;
    const size_t fileBufferSize = bufferSize > 0
        ? bufferSize
        : std::clamp(budget / size_t(last - first), minBufferSize, maxBufferSize);
    group.first = first;
    group.columns = columns.data();
    group.altOnly = options.altOnly;
    group.files.reserve(size_t(last - first));
    for (int sample = first; sample < last; ++sample) {
        OutputFile file(fileSystem, outputLevel());
        if (!file.openForAppend(samplePaths.at(sample), sampleFileStates.at(size_t(sample)), fileBufferSize)) {
            // Other code of the process holds descriptors too: make do with fewer.
            const bool outOfDescriptors = file.errorCode() == EMFILE || file.errorCode() == ENFILE;
            if (outOfDescriptors && !group.files.empty())
                return true;
            failOpening(sample, file.errorCode());
            return false;
        }
        group.files.push_back(std::move(file));
    }
    return true;
}

// Plain files need no ending.
bool SplitJob::finishFilesFrom(int first)
{
    if (!compressed)
        return true;
    for (int sample = first; sample < chosenCount(); ++sample) {
        OutputFile file(fileSystem, outputLevel());
        if (!file.openForAppend(samplePaths.at(sample), sampleFileStates.at(size_t(sample)), 0)) {
            failOpening(sample, file.errorCode());
            return false;
        }
        if (!file.finish()) {
            failWriting(samplePaths.at(sample), file.errorCode());
            return false;
        }
    }
    return true;
}

void SplitJob::failOpening(int sample, int code)
{
    if (code == ESTALE || code == ELOOP)
        fail(QStringLiteral("Write error: ") + QString::fromLocal8Bit(samplePaths.at(sample))
             + QStringLiteral(" was replaced during the run"));
    else
        failWriting(samplePaths.at(sample), code);
}

bool SplitJob::skipToDataLines()
{
    if (!input.checkUnchanged() || !input.rewind())
        return false;
    const char *line;
    size_t size;
    for (qint64 skipped = 0; skipped <= headerLineCount; ++skipped) {
        if (!input.nextLine(line, size))
            return !input.failed();
    }
    return true;
}

// Takes the input in runs of whole lines. Each run is checked line by line
// for a stop request first; then two threads write its lines, each for half
// of the group's samples.
SplitJob::PassResult SplitJob::splitPass(SampleGroup &group, int pass)
{
    const bool reportProgress = pass == 0;
    passLineCount = 0;
    const int middle = group.first + int(group.files.size()) / 2;
    std::unique_ptr<BlockWriter> otherHalf;
    if (middle > group.first)
        otherHalf = std::make_unique<BlockWriter>(group, group.first, middle);
    const char *lines;
    size_t size;
    while (input.nextLines(lines, size)) {
        bool stopped = false;
        keptLines.clear();
        size_t writable = linesBeforeStop(lines, size, reportProgress, stopped);
        if (regionFilter) {
            lines = keptLines.data();
            writable = keptLines.size();
        }
        if (otherHalf)
            otherHalf->start(lines, writable);
        const bool written = writeSampleLines(lines, writable, group, middle, group.last());
        if (!(otherHalf ? otherHalf->finish() : true) || !written) {
            failWritingGroup(group);
            return PassResult::Failed;
        }
        if (stopped)
            return PassResult::Stopped;
        progress.update(pass, input.bytesRead());
    }
    if (input.failed()) {
        failReading();
        return PassResult::Failed;
    }
    return input.stopped() ? PassResult::Stopped : PassResult::Completed;
}

// Counts the data lines, sends the progress messages and asks for a stop
// before each line; returns how many bytes of lines come before a stop. The
// first pass also follows the lines for the index.
size_t SplitJob::linesBeforeStop(const char *lines, size_t size, bool reportProgress, bool &stopped)
{
    const char *const end = lines + size;
    const char *line = lines;
    while (line != end) {
        if (report.stopRequested()) {
            stopped = true;
            break;
        }
        ++passLineCount;
        if (reportProgress && ++dataLineCount % progressInterval == 0) {
            report.message(QStringLiteral("Finished with ") + QString::number(dataLineCount)
                           + QStringLiteral(" lines for ") + QString::number(chosenCount())
                           + QStringLiteral(" samples"));
        }
        const void *lineFeed = std::memchr(line, '\n', size_t(end - line));
        const char *const lineEnd = lineFeed ? static_cast<const char *>(lineFeed) : end;
        const char *const next = lineFeed ? lineEnd + 1 : end;
        takeLine(line, lineEnd, next, reportProgress);
        line = next;
    }
    return size_t(line - lines);
}

// Keeps a line that lies in the regions (every line without regions); the
// first pass follows the kept lines for the note on ragged lines and the index.
void SplitJob::takeLine(const char *line, const char *lineEnd, const char *next, bool firstPass)
{
    if (regionFilter) {
        if (!regionFilter->contains(line, lineEnd))
            return;
        keptLines.insert(keptLines.end(), line, next);
    }
    if (!firstPass)
        return;
    countIfRagged(line, lineEnd);
    // Only lines with a sample field reach the files.
    if (checkIndex) {
        if (const char *field = skipTabs(line, lineEnd, fixedColumns))
            indexCheck.add(line, size_t(field - line) - 1);
    }
}

// A line with one field per sample has as many tabs as the column line.
void SplitJob::countIfRagged(const char *line, const char *lineEnd)
{
    const auto tabs = std::count(line, lineEnd, '\t');
    if (tabs == fixedColumns - 1 + sampleNames.size())
        return;
    if (raggedLineCount++ == 0)
        firstRaggedLine = headerLineCount + 1 + dataLineCount;
}

void SplitJob::failWritingGroup(const SampleGroup &group)
{
    for (size_t i = 0; i < group.files.size(); ++i) {
        if (group.files[i].errorCode() != 0) {
            failWriting(samplePaths.at(group.first + int(i)), group.files[i].errorCode());
            return;
        }
    }
}

bool SplitJob::closeGroup(SampleGroup &group)
{
    for (size_t i = 0; i < group.files.size(); ++i) {
        if (!group.files[i].finish()) {
            failWriting(samplePaths.at(group.first + int(i)), group.files[i].errorCode());
            return false;
        }
    }
    return true;
}

// Indexes every file, or none when the lines do not allow it. A file that
// htslib refuses takes every index away: none is better than a wrong one.
void SplitJob::indexSampleFiles()
{
    if (!indexCheck.indexable()) {
        report.message(QStringLiteral("Not indexed: ") + indexCheck.reason());
        return;
    }
    const bool csi = options.index == SplitOptions::Index::Csi || indexCheck.needsCsi();
    for (const QByteArray &path : std::as_const(samplePaths))
        indexPaths.append(path + (csi ? ".csi" : ".tbi"));
    const QString failure = buildIndexes(fileSystem, samplePaths, indexPaths, csi, report.stopRequested);
    if (failure.isEmpty())
        return;
    removeIndexes();
    report.message(QStringLiteral("Not indexed: ") + failure);
}

void SplitJob::fail(const QString &message, const QByteArray &path, const QString &reason)
{
    report.message(message);
    if (!path.isEmpty())
        sendDetail(path, reason);
    removeOutput();
}

void SplitJob::sendDetail(const QByteArray &path, const QString &reason)
{
    if (report.failureDetail)
        report.failureDetail(QFile::decodeName(path) + QStringLiteral(": ") + reason);
}

void SplitJob::removeIndexes()
{
    for (const QByteArray &path : std::as_const(indexPaths))
        fileSystem.removeFile(path);
    indexPaths.clear();
}

// Removes only what this run created: its sample files, their indexes and
// its directory.
void SplitJob::removeOutput()
{
    removeIndexes();
    for (const QByteArray &path : std::as_const(samplePaths))
        fileSystem.removeFile(path);
    samplePaths.clear();
    if (!sampleDirectory.isEmpty())
        fileSystem.removeDirectory(sampleDirectory);
}

} // namespace

void splitVcf(const QByteArray &inputPath, const QByteArray &outputDirectory, const SplitReport &report,
              const SplitOptions &options, const SplitSettings &settings)
{
    SplitJob(report, options, settings).run(inputPath, outputDirectory);
}
