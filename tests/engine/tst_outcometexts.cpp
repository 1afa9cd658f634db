// The words a run's events and end are told in, from the facts alone: the
// one place the engine's tests read the user's words.

#include "split.h"
#include "splittexts.h"

#include <QTest>

#include <cerrno>
#include <cstring>

// QTest keeps each column's value as a metatype value, so both structs must be declared before
// addColumn can store them and QFETCH can take them out again by type. The macro specialises a Qt
// template, so it has to stand outside any namespace, above the unnamed one below.
Q_DECLARE_METATYPE(SplitOutcome)
Q_DECLARE_METATYPE(SplitRequest)

namespace {

// A run of /data/in.vcf into the folder beside it, or into one given.
SplitRequest beside()
{
    SplitRequest request;
    request.inputPath = "/data/in.vcf";
    return request;
}

// Differs from beside() in the output directory alone, so a pair of rows that share a failure
// shows what depends on that choice: the CreateDirectory rows get the "other folder" text with
// beside() and lose it with this request.
SplitRequest intoGiven()
{
    SplitRequest request = beside();
    request.outputDirectory = "/data/out";
    return request;
}

// Regions, --alt-only and -e, each of which a stop's sentence names.
SplitRequest everyLineChoice()
{
    SplitRequest request = beside();
    request.lines.selectRegions = true;
    // The region's bounds and the filter's text below appear in no expected sentence. The row that
    // uses this request says just "in the regions" and names the options --alt-only and -e.
    request.lines.regions = {{"20", 1, 1000}};
    request.lines.altOnly = true;
    QByteArray unsupported;
    FilterExpression::parse("GT=\"het\"", request.lines.filter, unsupported);
    request.lines.excludeFilter = true;
    return request;
}

// The status is left at its default, which the "done" rows rely on to get "done: Done". The
// directory counts as a fact too: the row that clears it expects "no files were made".
SplitOutcome done()
{
    SplitOutcome outcome;
    outcome.directory = "/data/in.vcf_samples";
    return outcome;
}

// The rows fill FilesAtStop by position: complete files, files cut short, the data lines those cut
// files hold, and files holding none. So {15, 15, 9776, 70} is told as 15 complete, 15 with the
// first 9776 data lines, 70 with none. A change in the struct's field order would shift the
// meaning of each braced row.
SplitOutcome stoppedAt(FilesAtStop files)
{
    SplitOutcome outcome = done();
    outcome.status = SplitOutcome::Status::Stopped;
    outcome.atStop = files;
    return outcome;
}

// Starts from a fresh outcome, not from done(), so the directory stays empty. The rows built on it
// expect no "done" text after the failure.
SplitOutcome failed(Failure failure)
{
    SplitOutcome outcome;
    outcome.status = SplitOutcome::Status::Failed;
    outcome.failure = failure;
    return outcome;
}

// What code, subject and count mean depends on the kind. The code is an errno value for OpenInput
// but a reason such as BcfNoContigLines for BcfRefused; count is a number of files for
// PipeTooWide, a position for BcfRefused and a sample's place for SamplesDiffer. It is a qint64
// because one row passes 3000000000, which a 32-bit int cannot hold.
Failure failure(Failure::Kind kind, const QByteArray &path = QByteArray(), int code = 0,
                const QByteArray &subject = QByteArray(), qint64 count = 0)
{
    Failure made;
    made.kind = kind;
    made.path = path;
    made.code = code;
    made.subject = subject;
    made.count = count;
    return made;
}

// Takes the failure by value and hands back the changed copy, so a row can wrap failure() in one
// expression: failed(withNearest(failure(...), {...})).
Failure withNearest(Failure made, const QList<QByteArray> &nearest)
{
    made.nearest = nearest;
    return made;
}

// Each text as "KIND: TEXT", with " -> NEXT STEP" when it has one.
QStringList shown(const QList<OutcomeText> &texts)
{
    // The kind's numeric value is the index here, so the labels must keep the enum's order. A kind
    // added to the enum needs its label at the same place in this array, or later kinds get the
    // wrong word.
    static const char *const kinds[] = {"failure", "detail", "other folder", "warning", "stopped", "done"};
    QStringList lines;
    for (const OutcomeText &text : texts) {
        // A text with no next step ends without an arrow. The unsorted row is the one that expects
        // an arrow: "warning: Not indexed: positions not sorted at 20:150 -> To index, sort the
        // input first: ...".
        lines.append(QLatin1String(kinds[int(text.kind)]) + QStringLiteral(": ") + text.text
                     + (text.nextStep.isEmpty() ? QString() : QStringLiteral(" -> ") + text.nextStep));
    }
    return lines;
}

// The system's wording for an error number varies with platform and locale, so the rows build
// their expected text from the same source at run time instead of spelling it out. strerror gives
// bytes in the locale's encoding, hence fromLocal8Bit.
QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

// Qt Test finds the tests through the meta-object: each private slot is a test, except that a slot
// ending in _data fills the table for the slot named without that ending. So tellEnds_data runs
// first and tellEnds then runs once for each row. Renaming one of the pair without the other
// breaks the link.
class TestOutcomeTexts : public QObject
{
    Q_OBJECT

private slots:
    void tellEvents();
    void tellEnds_data();
    void tellEnds();
};

// The first number counts samples, the second files. Equal counts leave the files unmentioned;
// with unequal ones both are told, each with its own singular or plural, so (1, 2) gives "1 sample
// in 2 files" and (4, 1) gives "4 samples in 1 file".
void TestOutcomeTexts::tellEvents()
{
    QCOMPARE(startedText(2, 2), "Processing 2 samples");
    QCOMPARE(startedText(2504, 2504), "Processing 2504 samples");
    QCOMPARE(startedText(3, 2), "Processing 3 samples in 2 files");
    QCOMPARE(startedText(1, 2), "Processing 1 sample in 2 files");
    QCOMPARE(startedText(4, 1), "Processing 4 samples in 1 file");
    // Line counts are written as plain digits, without a thousands separator.
    QCOMPARE(linesDoneText(5000, 2), "Finished with 5000 lines for 2 samples");
    QCOMPARE(linesDoneText(15000, 40), "Finished with 15000 lines for 40 samples");
}

// Each row states the whole list of texts in order, so an extra, missing or misplaced text fails
// it as surely as a wrong word. The rows go from finished runs to stopped ones and then to
// failures. Values must be streamed in the order of the columns, and the column names must match
// those in tellEnds.
void TestOutcomeTexts::tellEnds_data()
{
    using Kind = Failure::Kind;
    QTest::addColumn<SplitOutcome>("outcome");
    QTest::addColumn<SplitRequest>("request");
    // One row passes false: its outcome equals that of "stopped, each file cut alike", yet it
    // expects plain "done: Done". The flag thus decides whether a stop is told at all.
    QTest::addColumn<bool>("tellStop");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("done") << done() << beside() << true << QStringList{"done: Done"};
    SplitOutcome ragged = done();
    ragged.raggedLines = 7;
    ragged.firstRaggedLine = 2;
    QTest::newRow("done, ragged lines") << ragged << beside() << true
        << QStringList{"warning: Note: 7 data lines do not have one field per sample; the first is line 2", "done: Done"};
    // The row above took its own copy when the outcome was streamed in, so changing the variable
    // now leaves that row alone. Inputs count from 0 here and from 1 in the text: 1 is told as
    // "input 2". The row above, which leaves the field at its default, expects no input to be
    // named.
    ragged.firstRaggedInput = 1;
    QTest::newRow("done, ragged lines of the second input") << ragged << beside() << true
        << QStringList{"warning: Note: 7 data lines do not have one field per sample; the first is line 2 of input 2",
                       "done: Done"};
    SplitOutcome unsorted = done();
    unsorted.notIndexed.kind = SplitOutcome::NotIndexed::Kind::LinesNotIndexable;
    // Contig and position are joined as 20:150. The sort command in the next step ends in the
    // request's input path, so this row depends on beside() as well as on the outcome.
    unsorted.notIndexed.problem = {TabixCheck::Problem::Kind::PositionsNotSorted, 0, "20", "150"};
    QTest::newRow("done, not indexed: unsorted") << unsorted << beside() << true
        << QStringList{"warning: Not indexed: positions not sorted at 20:150 -> To index, sort the input first: "
                       "bcftools sort -Oz -o sorted.vcf.gz /data/in.vcf",
                       "done: Done"};
    SplitOutcome header = done();
    header.notIndexed.kind = SplitOutcome::NotIndexed::Kind::LinesNotIndexable;
    header.notIndexed.problem.kind = TabixCheck::Problem::Kind::HeaderLineWithoutHash;
    header.notIndexed.problem.headerLine = 1;
    QTest::newRow("done, not indexed: a header line") << header << beside() << true
        << QStringList{"warning: Not indexed: header line 1 does not start with #", "done: Done"};
    // Three notes in one outcome fix their order: samples, contigs, kept tags, then "Done". The
    // input's own contigs are listed beside the absent one, so that a reader sees chr20 is spelled
    // 20 there.
    SplitOutcome notes = done();
    notes.unknownSamples = {"NA1"};
    notes.absentContigs = {"chr20"};
    notes.inputContigs = {"20", "21"};
    notes.absentKeptTags = {"FMT/Y"};
    QTest::newRow("done, notes") << notes << beside() << true
        << QStringList{"warning: Note: no sample NA1 in the input; left out",
                       "warning: Note: no contig chr20 in the input (it has 20, 21)",
                       "warning: Note: -k names tags the header does not define: FMT/Y", "done: Done"};
    // The file is set with its full path, but the text names it as A.vcf.gz alone. A failed index
    // stays a warning, with "Done" still following.
    SplitOutcome refused = done();
    refused.notIndexed.kind = SplitOutcome::NotIndexed::Kind::IndexFailed;
    refused.notIndexed.file = "/data/in.vcf_samples/A.vcf.gz";
    refused.notIndexed.code = ENOTSUP;
    QTest::newRow("done, not indexed: htslib refused") << refused << beside() << true
        << QStringList{"warning: Not indexed: htslib could not index A.vcf.gz (" + systemReason(ENOTSUP) + ")",
                       "done: Done"};

    // When the files are all in one state the sentence speaks of "the files" without counting
    // them. Counts appear once the states are mixed, as in the two rows that fill all of the
    // numbers.
    QTest::newRow("stopped, every file complete") << stoppedAt({3, 0, 0, 0}) << beside() << true
        << QStringList{"stopped: Stopped: the files are complete"};
    QTest::newRow("stopped, each file cut alike") << stoppedAt({0, 2, 5000, 0}) << beside() << true
        << QStringList{"stopped: Stopped: the files hold the first 5000 data lines"};
    QTest::newRow("stopped, each kind counted") << stoppedAt({15, 15, 9776, 70}) << beside() << true
        << QStringList{"stopped: Stopped: 15 files are complete, 15 hold the first 9776 data lines, 70 hold none"};
    // With one file of each kind the verbs must turn singular too: "is complete", "holds the first
    // 3", "holds none".
    QTest::newRow("stopped, one of each") << stoppedAt({1, 1, 3, 1}) << beside() << true
        << QStringList{"stopped: Stopped: 1 file is complete, 1 holds the first 3 data lines, 1 holds none"};
    SplitOutcome chosen = stoppedAt({0, 2, 40, 0});
    chosen.summaryName = "summary.tsv";
    QTest::newRow("stopped, regions, --alt-only and -e, summary") << chosen << everyLineChoice() << true
        << QStringList{"stopped: Stopped: the files hold what --alt-only and -e keep of the first 40 data lines in "
                       "the regions; summary.tsv counts what they hold"};
    // Stats were asked for but the outcome names no stats file, so the sentence ends by saying
    // none was written. The next outcome sets statsName, and under the same request that ending
    // goes away.
    SplitRequest withStats = beside();
    withStats.report.writeStats = true;
    QTest::newRow("stopped, --stats and summary") << chosen << withStats << true
        << QStringList{"stopped: Stopped: the files hold the first 40 data lines; summary.tsv counts what they hold; "
                       "no stats.txt was written"};
    SplitOutcome statsWritten = stoppedAt({3, 0, 0, 0});
    statsWritten.statsName = "stats.txt";
    QTest::newRow("stopped after --stats was written") << statsWritten << withStats << true
        << QStringList{"stopped: Stopped: the files are complete"};
    // A stop while indexing is told inside the stop's own sentence. Unlike the other kinds of
    // NotIndexed above, it brings no separate warning.
    SplitOutcome indexing = stoppedAt({3, 0, 0, 0});
    indexing.notIndexed.kind = SplitOutcome::NotIndexed::Kind::Stopped;
    QTest::newRow("stopped in the index step") << indexing << beside() << true
        << QStringList{"stopped: Stopped: the files are complete; no indexes were kept"};
    // Neither a directory nor a count is set, which is how a stop before any output looks.
    SplitOutcome beforeFiles = stoppedAt({});
    beforeFiles.directory.clear();
    QTest::newRow("stopped before the folder") << beforeFiles << beside() << true
        << QStringList{"stopped: Stopped: no files were made"};
    QTest::newRow("stopped, not told: done") << stoppedAt({0, 2, 5000, 0}) << beside() << false
        << QStringList{"done: Done"};

    const QByteArray input = "/data/in.vcf";
    QTest::newRow("OpenInput") << failed(failure(Kind::OpenInput, input, ENOENT)) << beside() << true
        << QStringList{"failure: Unable to open file", "detail: /data/in.vcf: " + systemReason(ENOENT)};
    // The reason stands in both texts here, while OpenInput gives it in the detail alone.
    QTest::newRow("ReadInput, the system's") << failed(failure(Kind::ReadInput, input, EIO)) << beside() << true
        << QStringList{"failure: Read error: " + systemReason(EIO), "detail: /data/in.vcf: " + systemReason(EIO)};
    // InputChanged travels in the same int as errno values such as EIO in the row above, so these
    // reasons must stay distinct from the system's numbers for the right words to be chosen.
    QTest::newRow("ReadInput, changed") << failed(failure(Kind::ReadInput, input, InputChanged)) << beside() << true
        << QStringList{"failure: Read error: the input changed during the run",
                       "detail: /data/in.vcf: the input changed during the run"};
    // With an empty path there is no file to name, so the detail text is left out altogether. The
    // next three rows do the same.
    QTest::newRow("ReadInput, corrupt") << failed(failure(Kind::ReadInput, QByteArray(), CompressedDataCorrupt))
        << beside() << true << QStringList{"failure: Read error: the compressed data is corrupt"};
    QTest::newRow("ReadInput, truncated") << failed(failure(Kind::ReadInput, QByteArray(), CompressedDataTruncated))
        << beside() << true << QStringList{"failure: Read error: the compressed data ends too early (the file is truncated)"};
    QTest::newRow("ReadInput, data after") << failed(failure(Kind::ReadInput, QByteArray(), DataAfterCompressedData))
        << beside() << true << QStringList{"failure: Read error: unexpected data after the compressed data"};
    QTest::newRow("ReadInput, cut line") << failed(failure(Kind::ReadInput, QByteArray(), InputEndsInsideLine))
        << beside() << true << QStringList{"failure: Read error: the input ends inside a line (the file is truncated)"};
    QTest::newRow("NoColumnLine") << failed(failure(Kind::NoColumnLine, input)) << beside() << true
        << QStringList{"failure: Multi-sample VCF not found",
                       "detail: /data/in.vcf: This is not a VCF file: no line starts with #CHROM"};
    QTest::newRow("TooFewSamples") << failed(failure(Kind::TooFewSamples, input, 0, QByteArray(), 1)) << beside() << true
        << QStringList{"failure: Multi-sample VCF not found",
                       "detail: /data/in.vcf: the column line names 1 sample(s), not two or more"};
    QTest::newRow("SampleNotFound")
        << failed(withNearest(failure(Kind::SampleNotFound, QByteArray(), 0, "NA0001"), {"NA00001", "NA0002"}))
        << beside() << true << QStringList{"failure: Sample not found: NA0001 (nearest: NA00001, NA0002)"};
    // A name with a tab in it is put in quotes, with the tab kept as it is; the plain name in the
    // row above stands bare. With no nearest names, the bracketed part is dropped.
    QTest::newRow("SampleNotFound, a name with a tab") << failed(failure(Kind::SampleNotFound, QByteArray(), 0, "a\tb"))
        << beside() << true << QStringList{"failure: Sample not found: \"a\tb\""};
    // The note on unknown names comes before the failure, since it explains why no sample was
    // left. Two names also turn "no sample" into "no samples".
    SplitOutcome noneChosen = failed(failure(Kind::NoSamplesChosen));
    noneChosen.unknownSamples = {"X", "Y"};
    QTest::newRow("NoSamplesChosen, names left out") << noneChosen << beside() << true
        << QStringList{"warning: Note: no samples X, Y in the input; left out", "failure: No samples chosen"};
    QTest::newRow("NameUsedTwice") << failed(failure(Kind::NameUsedTwice, QByteArray(), 0, "A_2")) << beside() << true
        << QStringList{"failure: Output name used twice: A_2"};
    // For the grouping failures, path carries the output file's bare name, fam1, and no detail
    // text follows. The subject is the sample in this row and the next, but the clashing new name,
    // child, in the one after.
    QTest::newRow("SampleListedTwice") << failed(failure(Kind::SampleListedTwice, "fam1", 0, "A")) << beside() << true
        << QStringList{"failure: Sample listed twice for one file: A for fam1"};
    QTest::newRow("SampleRenamedTwice") << failed(failure(Kind::SampleRenamedTwice, "fam1", 0, "A")) << beside() << true
        << QStringList{"failure: Two names for one sample in one file: A for fam1"};
    QTest::newRow("ColumnNameTwice") << failed(failure(Kind::ColumnNameTwice, "fam1", 0, "child")) << beside() << true
        << QStringList{"failure: One name for two samples in one file: child for fam1"};
    QTest::newRow("EmptyGroupFileName") << failed(failure(Kind::EmptyGroupFileName, QByteArray(), 0, "A"))
        << beside() << true << QStringList{"failure: Empty file name in the groups file, for sample A"};
    Failure tooWide = failure(Kind::PipeTooWide, QByteArray(), 0, QByteArray(), 3000);
    // The limit has no parameter in failure(), so it is set afterwards. The text gives both sides:
    // 3000 files needed, 1000 allowed.
    tooWide.limit = 1000;
    QTest::newRow("PipeTooWide") << failed(tooWide) << beside() << true
        << QStringList{"failure: Too many samples to read a pipe in one pass: 3000 files needed, 1000 allowed; "
                       "give a regular file or raise the open-file limit"};
    // Used under two requests: beside the input the user is told to choose a folder with -o, while
    // with a folder already given that advice is dropped.
    const Failure noDirectory = failure(Kind::CreateDirectory, "/data/in.vcf_samples10", EACCES);
    QTest::newRow("CreateDirectory beside the input") << failed(noDirectory) << beside() << true
        << QStringList{"failure: Unable to create directory",
                       "detail: /data/in.vcf_samples10: " + systemReason(EACCES),
                       "other folder: choose a folder with -o DIR"};
    // A count together with EEXIST changes the detail from one path and its system reason to the
    // range of names tried. The path holds the last one, in.vcf_samples10, and the text works back
    // to the first, in.vcf_samples.
    QTest::newRow("CreateDirectory, every name taken")
        << failed(failure(Kind::CreateDirectory, "/data/in.vcf_samples10", EEXIST, QByteArray(), 10)) << beside()
        << true
        << QStringList{"failure: Unable to create directory",
                       "detail: /data/in.vcf_samples to in.vcf_samples10: all 10 exist already",
                       "other folder: choose a folder with -o DIR"};
    QTest::newRow("CreateDirectory given") << failed(noDirectory) << intoGiven() << true
        << QStringList{"failure: Unable to create directory",
                       "detail: /data/in.vcf_samples10: " + systemReason(EACCES)};
    QTest::newRow("CreateSampleFile")
        << failed(failure(Kind::CreateSampleFile, "/data/in.vcf_samples/A.vcf", ENOSPC, "A")) << beside() << true
        << QStringList{"failure: Unable to create file for sample A",
                       "detail: /data/in.vcf_samples/A.vcf: " + systemReason(ENOSPC)};
    // Here the tab separates the names of a group's samples, so "A\tB" becomes "samples A, B". In
    // the SampleNotFound row a tab belongs to the name itself, so the kind decides how the subject
    // is read.
    QTest::newRow("CreateSampleFile, a group")
        << failed(failure(Kind::CreateSampleFile, "/data/out/fam1.vcf", ENOSPC, "A\tB")) << intoGiven() << true
        << QStringList{"failure: Unable to create file for samples A, B",
                       "detail: /data/out/fam1.vcf: " + systemReason(ENOSPC)};
    QTest::newRow("Write") << failed(failure(Kind::Write, "/data/out/A.vcf", ENOSPC)) << intoGiven() << true
        << QStringList{"failure: Write error: " + systemReason(ENOSPC),
                       "detail: /data/out/A.vcf: " + systemReason(ENOSPC)};
    // The path moves into the sentence itself, as there is no system reason to tell and so no
    // detail text.
    QTest::newRow("SampleFileReplaced") << failed(failure(Kind::SampleFileReplaced, "/data/out/A.vcf")) << intoGiven() << true
        << QStringList{"failure: Write error: /data/out/A.vcf was replaced during the run"};
    QTest::newRow("OutOfMemory") << failed(failure(Kind::OutOfMemory)) << beside() << true
        << QStringList{"failure: Out of memory"};
    QTest::newRow("NoThread") << failed(failure(Kind::NoThread, QByteArray(), EAGAIN)) << beside() << true
        << QStringList{"failure: Unable to start a thread: " + systemReason(EAGAIN)};
    // The count of 1 marks a tag declared as both INFO and FORMAT. The next row leaves it at 0,
    // which means declared as neither, and can then offer nearest names.
    QTest::newRow("FilterTag, in both") << failed(failure(Kind::FilterTag, QByteArray(), 0, "DP", 1)) << beside() << true
        << QStringList{"failure: The filter's tag DP is both INFO and FORMAT in the header: write INFO/DP or FMT/DP"};
    QTest::newRow("FilterTag, in neither")
        << failed(withNearest(failure(Kind::FilterTag, QByteArray(), 0, "DPP"), {"DP"})) << beside() << true
        << QStringList{"failure: The filter's tag DPP is declared in the header neither as INFO nor as FORMAT "
                       "(nearest: DP)"};
    QTest::newRow("FilterTagUndefined")
        << failed(withNearest(failure(Kind::FilterTagUndefined, QByteArray(), 0, "FMT/GQQ"), {"GQ"})) << beside() << true
        << QStringList{"failure: The filter's tag FMT/GQQ is not defined in the header (nearest: GQ)"};
    QTest::newRow("FilterNameUndefined")
        << failed(withNearest(failure(Kind::FilterNameUndefined, QByteArray(), 0, "q11"), {"q10"})) << beside() << true
        << QStringList{"failure: The filter's FILTER q11 is not defined in the header (nearest: q10)"};
    // The code picks the wording, and the subject is the comparison as the user wrote it, not just
    // its tag.
    QTest::newRow("FilterComparison, String with a number")
        << failed(failure(Kind::FilterComparison, QByteArray(), FilterStringWithNumber, "INFO/S>3")) << beside() << true
        << QStringList{"failure: The filter compares a String tag with a number: INFO/S>3"};
    QTest::newRow("FilterComparison, number with a text")
        << failed(failure(Kind::FilterComparison, QByteArray(), FilterNumberWithText, "DP=\"a\"")) << beside() << true
        << QStringList{"failure: The filter compares a number with a text: DP=\"a\""};
    QTest::newRow("KeptTagsUndefined")
        << failed(withNearest(failure(Kind::KeptTagsUndefined, QByteArray(), 0, "GQQ"), {"GQ"})) << beside() << true
        << QStringList{"failure: -k GQQ keeps no FORMAT tag the header defines (nearest: GQ)"};
    QTest::newRow("BcfRefused, the header") << failed(failure(Kind::BcfRefused, QByteArray(), BcfHeaderRefused))
        << beside() << true << QStringList{"failure: Unable to write BCF: htslib refuses the VCF header"};
    QTest::newRow("BcfRefused, no contig lines") << failed(failure(Kind::BcfRefused, QByteArray(), BcfNoContigLines))
        << beside() << true
        << QStringList{"failure: Unable to write BCF: the header has no ##contig lines; add them, or write VCF (-O z)"};
    // Subject and count together give the line's place: contig 20 and position 5 are told as 20:5.
    QTest::newRow("BcfRefused, a contig") << failed(failure(Kind::BcfRefused, QByteArray(), BcfContigUndeclared, "20", 5))
        << beside() << true
        << QStringList{"failure: Unable to write BCF: the line at 20:5 names a contig without a ##contig header line"};
    // A path here adds "in /data/b.vcf" after the place, which tells the inputs apart when there
    // are several. The other BcfRefused rows leave it empty and name no file.
    QTest::newRow("BcfRefused, a tag of the second input")
        << failed(failure(Kind::BcfRefused, "/data/b.vcf", BcfTagUndefined, "20", 5)) << beside() << true
        << QStringList{"failure: Unable to write BCF: the line at 20:5 in /data/b.vcf has a FILTER, INFO or FORMAT "
                       "tag without a header line"};
    // 3000000000 is past the largest signed 32-bit value, 2147483647, and must come through the
    // count and into the text unshortened.
    QTest::newRow("BcfRefused, a position")
        << failed(failure(Kind::BcfRefused, QByteArray(), BcfPositionTooLarge, "1", 3000000000)) << beside() << true
        << QStringList{"failure: Unable to write BCF: the line at 1:3000000000 has a position past 2147483647, "
                       "which BCF cannot hold: write VCF (-O z)"};
    // The lower bound is not the 32-bit minimum: BCF reserves the eight lowest values, -2147483648
    // to -2147483641, for missing and end-of-vector marks, so -2147483640 is the first a number
    // may use.
    QTest::newRow("BcfRefused, an Integer")
        << failed(failure(Kind::BcfRefused, QByteArray(), BcfIntegerOutOfRange, "1", 7)) << beside() << true
        << QStringList{"failure: Unable to write BCF: the line at 1:7 has an Integer outside -2147483640 to "
                       "2147483647, which BCF cannot hold: write VCF (-O z)"};
    QTest::newRow("BcfRefused, values")
        << failed(failure(Kind::BcfRefused, QByteArray(), BcfValuesRefused, "1", 7)) << beside() << true
        << QStringList{"failure: Unable to write BCF: the line at 1:7 holds values BCF cannot encode"};
    QTest::newRow("SamplesDiffer") << failed(failure(Kind::SamplesDiffer, "/data/b.vcf", 0, "C", 2)) << beside() << true
        << QStringList{"failure: The inputs name other samples", "detail: /data/b.vcf: its sample 2 is C, not the first input's"};
    // An empty subject means the input has no sample at that place. The count is the place counted
    // from 1, so 3 is told as "no sample 3".
    QTest::newRow("SamplesDiffer, fewer") << failed(failure(Kind::SamplesDiffer, "/data/b.vcf", 0, QByteArray(), 3))
        << beside() << true
        << QStringList{"failure: The inputs name other samples",
                       "detail: /data/b.vcf: it has no sample 3, as the first input has"};
    QTest::newRow("TagDefinitionDiffers")
        << failed(failure(Kind::TagDefinitionDiffers, "/data/b.vcf", 0, "##INFO=<ID=DP,Number=1,Type=Float>"))
        << beside() << true
        << QStringList{"failure: The inputs define a tag differently",
                       "detail: /data/b.vcf: its line ##INFO=<ID=DP,Number=1,Type=Float> gives another Number or Type "
                       "than the first input's"};
}

void TestOutcomeTexts::tellEnds()
{
    QFETCH(SplitOutcome, outcome);
    QFETCH(SplitRequest, request);
    QFETCH(bool, tellStop);
    QFETCH(QStringList, texts);

    // The request is passed along with the outcome because some texts need both, such as the
    // advice on -o or the options named in a stop. Comparing the lists as strings lets a failure
    // show the text that differs.
    QCOMPARE(shown(outcomeTexts(request, outcome, tellStop)), texts);
}

// The guiless main sets up a QCoreApplication, so the test runs without a display. The moc file
// has to be included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestOutcomeTexts)
#include "tst_outcometexts.moc"
