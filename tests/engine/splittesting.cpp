/*
 * Runs the splitter for tests and turns what it did into values that can be compared. A run on
 * disk or in memory goes through runSplit(), which fills a RunObserver's record while splitVcf()
 * calls back; factsOf() and messagesOf() then reduce that record to facts or user texts. Around
 * this stand helpers that build inputs (VCF text, gzip streams), read results back byte for byte,
 * and run outside programs to compare with. Helpers that can fail mostly say so in their result,
 * as a null array, an empty list or a "failed: " text, so a comparison in the test shows it.
 */
#include "splittesting.h"

#include "memoryfilesystem.h"
#include "splittexts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <zlib.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

// Replaces what the file held. The checks are QTest macros: a failure marks the running test as
// failed but returns from this function only, so the caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Lists names with readdir() to keep their raw bytes, which a QString might not give back. A
// directory that cannot be opened gives an empty list, the same as an empty one.
static QList<QByteArray> fileNames(const QByteArray &directory)
{
    QList<QByteArray> names;
    if (DIR *listing = opendir(directory.constData())) {
        while (const dirent *entry = readdir(listing)) {
            // Copies the name, since the next readdir() may overwrite the entry.
            const QByteArray name = entry->d_name;
            if (name != "." && name != "..")
                names.append(name);
        }
        closedir(listing);
    }
    return names;
}

FileContents readDirectory(const QString &path)
{
    return readDirectory(QFile::encodeName(path));
}

// Opens each file by its raw name and only then hands the descriptor to QFile, so the name never
// passes through a QString. A file that cannot be opened is absent from the result, not present
// with empty contents.
FileContents readDirectory(const QByteArray &path)
{
    FileContents contents;
    const QByteArray directory = path + '/';
    for (const QByteArray &name : fileNames(path)) {
        const int fd = open((directory + name).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        QFile file;
        // AutoCloseHandle gives the descriptor to the QFile, which closes it at the end of each
        // turn of the loop.
        if (file.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle))
            contents.insert(name, file.readAll());
    }
    return contents;
}

void removeDirectory(const QString &path)
{
    removeDirectory(QFile::encodeName(path));
}

// Goes one level deep: a subdirectory is not unlinked, and rmdir() then leaves the directory in
// place. Results are not checked, so a directory that does not exist is no error. The names are
// all collected before the first unlink(), so the listing does not change while it is read.
void removeDirectory(const QByteArray &directory)
{
    for (const QByteArray &name : fileNames(directory))
        unlink((directory + '/' + name).constData());
    rmdir(directory.constData());
}

// Inflates the members one after another into a single text. Any end other than a complete last
// member, such as a bad checksum or input that runs out, leaves a result other than Z_STREAM_END
// and gives a null array.
QByteArray inflateBgzf(const QByteArray &bytes)
{
    // The empty block that ends every BGZF file (the SAM/BAM format's EOF marker).
    static const QByteArray eofBlock = QByteArray::fromHex(
        "1f8b08040000000000ff0600424302001b0003000000000000000000");
    if (!bytes.endsWith(eofBlock))
        return QByteArray();
    QByteArray text("");
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer and check the
    // trailer's checksum.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return QByteArray();
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    char out[65536];
    int result = Z_OK;
    // Z_OK means the current member goes on, perhaps because the output buffer is full.
    // Z_STREAM_END with input left means another member follows; with none left, the file is done.
    while (result == Z_OK || (result == Z_STREAM_END && stream.avail_in > 0)) {
        // Each block is a gzip member of its own.
        if (result == Z_STREAM_END)
            inflateReset(&stream);
        stream.next_out = reinterpret_cast<Bytef *>(out);
        stream.avail_out = sizeof out;
        result = inflate(&stream, Z_NO_FLUSH);
        text.append(out, qsizetype(sizeof out - stream.avail_out));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? text : QByteArray();
}

// htslib's reader also accepts plain text and ordinary gzip, so a clean read to the end is not
// enough: the compression must be BGZF and the end-of-file block present.
QByteArray readBgzfFile(const QByteArray &path)
{
    BGZF *file = bgzf_open(path.constData(), "r");
    if (!file)
        return QByteArray();
    QByteArray text("");
    char chunk[65536];
    ssize_t n;
    while ((n = bgzf_read(file, chunk, sizeof chunk)) > 0)
        text.append(chunk, qsizetype(n));
    // n is 0 at the end of the data and negative after an error. These questions need the open
    // handle, so they come before bgzf_close().
    const bool whole = n == 0 && bgzf_compression(file) == bgzf && bgzf_check_EOF(file) == 1;
    bgzf_close(file);
    return whole ? text : QByteArray();
}

RunRecord splitOnDisk(const QString &input, const QString &outputDirectory, SplitRequest request)
{
    RunObserver observer;
    // runSplit() overwrites the request's limits with its last argument, so they are passed on
    // here; otherwise the defaults would replace them.
    runSplit(QFile::encodeName(input), QFile::encodeName(outputDirectory), observer, request, request.limits);
    return observer.record;
}

// Keeps the order a user would see: the start, each progress report, then the outcome. A run that
// never started has startedSamples at -1 and gives no start message.
QStringList messagesOf(const RunRecord &record)
{
    QStringList messages;
    if (record.startedSamples >= 0)
        messages.append(startedText(record.startedSamples, record.startedFiles));
    for (const auto &[lines, samples] : record.linesDone)
        messages.append(linesDoneText(lines, samples));
    for (const OutcomeText &text : outcomeTexts(record.request, record.outcome, false)) {
        if (text.kind != OutcomeText::Kind::FailureDetail && text.kind != OutcomeText::Kind::NeedsOtherFolder)
            messages.append(text.text);
    }
    return messages;
}

bool RunFacts::operator==(const RunFacts &other) const
{
    return samples == other.samples && linesDone == other.linesDone && status == other.status && failure == other.failure
        && raggedLines == other.raggedLines && firstRaggedLine == other.firstRaggedLine
        && notIndexed == other.notIndexed && absentContigs == other.absentContigs
        && inputContigs == other.inputContigs && unfitIndexes == other.unfitIndexes;
}

RunFacts factsOf(const RunRecord &record)
{
    const SplitOutcome &outcome = record.outcome;
    RunFacts facts;
    facts.samples = record.startedSamples;
    facts.linesDone = record.linesDone;
    facts.status = outcome.status;
    facts.failure = outcome.failure.kind;
    facts.raggedLines = outcome.raggedLines;
    facts.firstRaggedLine = outcome.firstRaggedLine;
    facts.notIndexed = outcome.notIndexed.kind;
    facts.absentContigs = outcome.absentContigs;
    // The input's contigs count only when a region names an absent one. Copied every time, they
    // would make an ordinary run differ from doneFacts(), which leaves them empty.
    if (!outcome.absentContigs.isEmpty())
        facts.inputContigs = outcome.inputContigs;
    facts.unfitIndexes = outcome.unfitIndexes;
    return facts;
}

// Status and failure keep RunFacts' defaults, Done and None, so those defaults are part of what
// this promises.
RunFacts doneFacts(int samples, qint64 raggedLines, qint64 firstRaggedLine)
{
    RunFacts facts;
    facts.samples = samples;
    facts.raggedLines = raggedLines;
    facts.firstRaggedLine = firstRaggedLine;
    return facts;
}

RunFacts doneFacts(int samples, const LinesDone &linesDone)
{
    RunFacts facts = doneFacts(samples);
    facts.linesDone = linesDone;
    return facts;
}

RunFacts failedFacts(Failure::Kind kind, int samples)
{
    RunFacts facts;
    facts.samples = samples;
    facts.status = SplitOutcome::Status::Failed;
    facts.failure = kind;
    return facts;
}

// Enums are printed as their numbers, and unfit indexes only as a count. Reports {100, 4} and
// {200, 4} read "lines done 100/4 200/4".
char *toString(const RunFacts &facts)
{
    QByteArray lines;
    for (const auto &[done, samples] : facts.linesDone)
        lines += ' ' + QByteArray::number(done) + '/' + QByteArray::number(samples);
    const QByteArray text = "samples " + QByteArray::number(facts.samples) + ", lines done" + lines + ", status "
        + QByteArray::number(int(facts.status)) + ", failure " + QByteArray::number(int(facts.failure))
        + ", ragged lines " + QByteArray::number(facts.raggedLines) + " from line "
        + QByteArray::number(facts.firstRaggedLine) + ", not indexed " + QByteArray::number(int(facts.notIndexed))
        + ", absent contigs " + facts.absentContigs.join(',') + " of " + facts.inputContigs.join(',')
        + ", unfit indexes " + QByteArray::number(facts.unfitIndexes.size());
    // QTest frees this text with delete[], which is what qstrdup() allocates for.
    return qstrdup(text.constData());
}

void RunObserver::linesDone(qint64 lines, int sampleCount)
{
    // Recorded before the callback, so a test's callback already finds this report in the record.
    record.linesDone.append({lines, sampleCount});
    if (onLinesDone)
        onLinesDone(lines, sampleCount);
}

SplitOutcome runSplit(const QByteArray &input, const QByteArray &outputDirectory, RunObserver &observer,
                      SplitRequest request, const SplitLimits &limits)
{
    request.inputPath = input;
    request.outputDirectory = outputDirectory;
    request.limits = limits;
    // Stored before the run, since messagesOf() needs the request as it was really run, with its
    // paths and limits filled in.
    observer.record.request = request;
    observer.record.outcome = splitVcf(request, observer);
    return observer.record.outcome;
}

RunRecord runInMemory(MemoryFileSystem &fileSystem, const QByteArray &input, SplitLimits settings)
{
    return runInMemory(fileSystem, input, settings, SplitRequest());
}

RunRecord runInMemory(MemoryFileSystem &fileSystem, const QByteArray &input, SplitLimits settings,
                      const SplitRequest &request, const QByteArray &outputDirectory)
{
    // Static because the returned record holds a copy of the settings, whose pointer to this
    // writer must outlive the call. The pointer to fileSystem is the caller's to keep valid.
    static NoIndexFileWriter noIndexFileWriter;
    // Put straight into the map, not through createFile(), so the input does not count towards an
    // ordered create fault. Files from an earlier run stay, but for an input of the same name.
    fileSystem.files.insert("/mem/in.vcf", input);
    settings.fileSystem = &fileSystem;
    if (!settings.indexFileWriter)
        settings.indexFileWriter = &noIndexFileWriter;
    RunObserver observer;
    runSplit("/mem/in.vcf", outputDirectory, observer, request, settings);
    return observer.record;
}

SplitRequest plainOutput()
{
    SplitRequest request;
    request.output.format = OutputFiles::Format::Plain;
    return request;
}

QByteArray makeVcf(const QStringList &samples, int lines)
{
    QByteArray vcf = "##fileformat=VCFv4.2\n##source=test\n"
                     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    for (const QString &sample : samples)
        vcf += '\t' + sample.toUtf8();
    vcf += '\n';
    for (int line = 1; line <= lines; ++line) {
        vcf += "20\t" + QByteArray::number(line * 10) + "\trs" + QByteArray::number(line)
            + "\tA\tG\t50\tPASS\tDP=" + QByteArray::number(line % 97) + "\tGT:DP";
        for (int sample = 0; sample < samples.size(); ++sample)
            vcf += "\t" + QByteArray::number((line + sample) % 2) + "|0:" + QByteArray::number(sample);
        vcf += '\n';
    }
    return vcf;
}

QString stopNoteLine(const QByteArray &note)
{
    const QStringList lines = QString::fromUtf8(note).split('\n');
    // Two lines that each end in LF split into three pieces, the last one empty.
    if (lines.size() != 3 || !lines.last().isEmpty())
        return "not two lines: " + QString::fromUtf8(note);
    const QRegularExpressionMatch told =
        QRegularExpression("^The run that wrote this folder was stopped at (\\S+)\\.$").match(lines.first());
    const QDateTime when = QDateTime::fromString(told.captured(1), Qt::ISODate);
    const qint64 ago = when.secsTo(QDateTime::currentDateTimeUtc());
    // The time must end in Z, that is, be in UTC, and lie 0 to 60 seconds back. The match is
    // checked as well, since without one there is no time to judge.
    if (!told.hasMatch() || !told.captured(1).endsWith(QLatin1Char('Z')) || ago < 0 || ago > 60)
        return "not a stop of the last minute: " + lines.first();
    return lines.at(1);
}

// Walks the list once in three stretches, each loop starting where the last one ended. With
// allLines 5, {5, 5, 3, 3, 0} gives 2 complete, 2 partial of 3 lines and 1 empty. {5, 0, 3} stops
// at the 3, short of the end, and so gives complete -1.
FilesAtStop filesAtStopShown(const QList<qint64> &lines, qint64 allLines)
{
    FilesAtStop shown;
    int file = 0;
    for (; file < lines.size() && lines.at(file) == allLines; ++file)
        ++shown.complete;
    // shown.complete is the index of the first file after the complete ones, so every partial file
    // is compared with the first partial one.
    for (; file < lines.size() && lines.at(file) > 0 && lines.at(file) == lines.at(shown.complete); ++file) {
        ++shown.partial;
        shown.partialLines = lines.at(file);
    }
    for (; file < lines.size() && lines.at(file) == 0; ++file)
        ++shown.empty;
    return file == lines.size() ? shown : FilesAtStop{-1, 0, 0, 0};
}

// Zero padding to four digits keeps name order and number order the same up to S9999.
QStringList sampleNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')));
    return names;
}

// One gzip member; each part but the last ends in a sync flush, so a reader
// can decompress it all before the next part arrives.
QList<QByteArray> gzipParts(const QList<QByteArray> &parts)
{
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QList<QByteArray> compressed;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray &part = parts.at(i);
        // deflateBound() reckons with a single finishing call; the extra 64 bytes leave room for
        // what a sync flush adds.
        QByteArray out(qsizetype(deflateBound(&stream, uLong(part.size())) + 64), '\0');
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(part.constData()));
        stream.avail_in = uInt(part.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        // One stream runs through all the parts, so later parts may refer back to earlier ones and
        // cannot be inflated alone. Only the last part gets Z_FINISH, which writes the gzip
        // trailer.
        deflate(&stream, i + 1 == parts.size() ? Z_FINISH : Z_SYNC_FLUSH);
        out.truncate(out.size() - qsizetype(stream.avail_out));
        compressed.append(out);
    }
    deflateEnd(&stream);
    return compressed;
}

QByteArray gzipped(const QByteArray &data)
{
    return gzipParts({data}).join();
}

ProgramRun programRun(const QString &program, const QStringList &arguments, const QString &directory,
                      const QString &input)
{
    QProcess process;
    QProcess feeder;
    if (!directory.isEmpty()) {
        process.setWorkingDirectory(directory);
        feeder.setWorkingDirectory(directory);
    }
    // Through a pipe, as `cat INPUT | program` gives it: no file behind it
    // to seek in or read twice.
    if (!input.isEmpty()) {
        // Must be set before either process starts, as QProcess joins the two when it starts them.
        feeder.setStandardOutputProcess(&process);
        feeder.start(QStringLiteral("cat"), {input});
    }
    process.start(program, arguments);
    // Waits up to a minute. A program that hangs, crashes or cannot start keeps exitCode at -1,
    // though whatever it wrote is still collected.
    const bool finished = process.waitForFinished(60000);
    if (!input.isEmpty() && !feeder.waitForFinished(60000))
        feeder.kill();
    ProgramRun run;
    if (finished && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray outputOrFailure(const ProgramRun &run)
{
    return run.exitCode == 0 ? run.out : "failed: " + run.err;
}

QByteArray programOutput(const QString &program, const QStringList &arguments, const QString &directory,
                         const QString &input)
{
    return outputOrFailure(programRun(program, arguments, directory, input));
}

// Skips the nine fixed columns, so a column line without samples gives an empty list.
QStringList samplesOnColumnLine(const QByteArray &vcf)
{
    QStringList samples;
    for (const QByteArray &line : vcf.split('\n')) {
        if (line.startsWith("#CHROM")) {
            for (const QByteArray &sample : line.split('\t').mid(9))
                samples.append(QString::fromUtf8(sample));
        }
    }
    return samples;
}

QByteArray asBcftoolsReads(const QString &directory, const QByteArray &vcf)
{
    writeFile(directory + "/ours.vcf", vcf);
    // The option --no-version keeps bcftools from adding header lines about itself, which would
    // differ from the expected text.
    return programOutput(BCFTOOLS, {"view", "--no-version", "ours.vcf"}, directory);
}

// The last line gets an LF even when vcf did not end with one, so two texts that differ only in
// that compare equal.
QByteArray linesWithout(const QByteArray &vcf, const QByteArray &prefix)
{
    QByteArray kept;
    for (const QByteArray &line : vcf.split('\n')) {
        if (!line.startsWith(prefix) && !line.isEmpty())
            kept += line + '\n';
    }
    return kept;
}

QByteArray columnLineAndRecords(const QByteArray &vcf)
{
    // The column line starts with a single #, so it stays.
    return linesWithout(vcf, "##");
}
