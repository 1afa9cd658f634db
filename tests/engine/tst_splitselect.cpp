// Which samples get a file and which data lines reach it: sample lists,
// ALT-only genotypes and regions, alone and together.

#include "inputkinds.h"
#include "memoryfilesystem.h"
#include "regions.h"
#include "sampleplan.h"
#include "split.h"
#include "splittesting.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the splitter with small VCF texts and compares its files with an unrestricted split of
// the same text, cut down to the data lines a table row lists by ID. The in-memory selection tests
// fill a SplitRequest and hand it to checkAllLayouts, which repeats the run with several pass
// sizes and both output formats. Stops, indexes and damaged data are tested on real files through
// runOnDisk, and the command-line tests start ostrel-split itself, some of them beside bcftools.
// The texts at the top are shared: expected IDs, byte counts and read numbers further down depend
// on their exact lines.
const QByteArray input = "##fileformat=VCFv4.2\n"
                         "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\n"
                         "1\t95\tdel\tACGTACGTACGT\tA\t.\tPASS\t.\tGT\t0/1\t0/0\t./.\n"
                         "1\t100\ta\tA\tG\t.\tPASS\t.\tGT:DP\t0/0:1\t0|1:2\t1/1:3\n"
                         "1\t200\tb\tA\tG\t.\tPASS\t.\tGT\t.\t./2\t0\n"
                         "1\t300\tc\tA\tG\t.\tPASS\t.\tGT\t1\t0|0\t0/10\n"
                         "1\t300\td\tA\tT\t.\tPASS\t.\tDP:GT\t5:0/0\t6:0/0\t7:0/0\n"
                         "2\t50\te\tA\tG\t.\tPASS\t.\t.\t.\t.\t.\n"
                         "2\t150\tf\tA\tG\t.\tPASS\t.\tGT\t0|0\t1|0\t./.\n"
                         "X\t10\tg\tA\tG\t.\tPASS\t.\tGTX\t0/0\t0/0\t0/0\n";

// POS with leading zeros: tabix reads 010 as octal 8, a plain reading as 10.
const QByteArray zeroInput = input.left(input.indexOf("\n1\t") + 1)
    + "1\t5\tz0\tA\tG\t.\tPASS\t.\tGT\t0/1\t0/0\t1/1\n"
      "1\t010\tz1\tA\tG\t.\tPASS\t.\tGT\t0/1\t0/0\t1/1\n"
      "1\t011\tz2\tA\tG\t.\tPASS\t.\tGT\t0/1\t0/0\t1/1\n"
      "1\t12\tz3\tA\tG\t.\tPASS\t.\tGT\t0/1\t0/0\t1/1\n";

// Contigs named in the header.
const QByteArray contigsInput = input.left(input.indexOf('\n') + 1)
    + "##contig=<ID=1,length=1000>\n##contig=<ID=2>\n##contig=<ID=X>\n" + input.mid(input.indexOf('\n') + 1);

// Contigs whose names hold a colon, one named like a region of another.
const QByteArray colonInput = input.left(input.indexOf('\n') + 1)
    + "##contig=<ID=HLA-A*01>\n##contig=<ID=HLA-A*01:01>\n" + input.mid(input.indexOf("#CHROM"), input.indexOf("\n1\t") + 1 - input.indexOf("#CHROM"))
    + "HLA-A*01\t1\th0\tA\tG\t.\tPASS\t.\tGT\t0/1\t0/0\t1/1\n"
      "HLA-A*01:01\t5\th1\tA\tG\t.\tPASS\t.\tGT\t0/1\t0/0\t1/1\n"
      "HLA-A*01:01\t7\th2\tA\tG\t.\tPASS\t.\tGT\t0/1\t0/0\t1/1\n";

// Another file of contig 1, longer than input: its index points past input's blocks.
QByteArray longInput()
{
    // The match starts at the newline before the first data line of contig 1, so adding one keeps
    // that newline: the result is the two header lines, complete, with no data line.
    QByteArray vcf = input.left(input.indexOf("\n1\t") + 1);
    // The 20000 lines give an index whose offsets for late positions exceed the size of input,
    // which has eight data lines. The IDs l1 to l20000 differ from input's, so a line taken from
    // the wrong file could not pass for an expected one.
    for (int pos = 1; pos <= 20000; ++pos)
        vcf += "1\t" + QByteArray::number(pos) + "\tl" + QByteArray::number(pos) + "\tA\tG\t.\tPASS\t.\tGT\t0/1\t1/1\t0/0\n";
    return vcf;
}

// The lines of a file whose ID is listed, headers kept: the selection by hand.
QByteArray keepIds(const QByteArray &file, const QByteArray &ids)
{
    // An empty ids splits into one empty name, not into an empty list. The data lines it is used
    // on have an ID, so none matches and just the header lines stay, which is how the tables
    // express a selection that yields no line.
    const QByteArrayList wanted = ids.split(',');
    QByteArray kept;
    // The text ends in a newline, so the last piece of the split is empty; without the isEmpty()
    // test it could be looked up as a data line with an empty ID. Column 2, counted from 0, is the
    // ID and is compared whole. Texts used here need a distinct ID on each line, otherwise one
    // name would keep several lines.
    for (const QByteArray &line : file.split('\n')) {
        if (line.startsWith('#') || (!line.isEmpty() && wanted.contains(line.split('\t').value(2))))
            kept += line + '\n';
    }
    return kept;
}

// Each file of the full split, cut to the listed IDs.
QMap<QByteArray, QByteArray> expectedFiles(const QMap<QByteArray, QByteArray> &full, const QByteArray &ids)
{
    // A file stays in the map even when all its data lines are cut, because a chosen sample
    // without a selected line is still expected to get a file with its headers. An ID that a file
    // does not contain is simply not found there.
    QMap<QByteArray, QByteArray> files;
    for (auto it = full.cbegin(); it != full.cend(); ++it)
        files.insert(it.key(), keepIds(it.value(), ids));
    return files;
}

// Compressed files by their plain names.
QMap<QByteArray, QByteArray> inflated(const QMap<QByteArray, QByteArray> &files)
{
    // Cuts three characters off each name, A.vcf.gz becoming A.vcf, without looking at them. The
    // map must therefore hold nothing but compressed VCF files; an index among them would be
    // renamed and inflated too, which is why checkAllLayouts turns indexes off.
    QMap<QByteArray, QByteArray> plain;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        plain.insert(it.key().chopped(3), inflateBgzf(it.value()));
    return plain;
}

// Two samples named A.
const QByteArray twinInput = "##fileformat=VCFv4.2\n"
                             "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tA\tC\n"
                             "1\t5\t.\tA\tG\t.\tPASS\t.\tGT\t0/1\t1/1\t0/0\t1|0\n"
                             "1\t9\t.\tA\tG\t.\tPASS\t.\tGT\t0/0\t0/1\t1/1\t0|0\n";

// The samples of a list (-s) or of a samples file (-S).
SplitRequest sampleChoice(const QByteArray &samples, bool fromFile)
{
    // A request built here restricts nothing but the samples; regions, genotypes and output
    // options keep their defaults. Sample names are not checked against any input at this point,
    // so an unknown name shows up as a failure of the run.
    SplitRequest request;
    SampleSets sets;
    SamplesFileProblem problem;
    // A samples file that cannot be parsed is a mistake in a table row, since the refusals tested
    // here are expected from the run and not from the parser. Aborting keeps such a row from being
    // taken for a run with no restriction.
    if (fromFile && !parseSamplesFile(samples, sets.sets, problem))
        qFatal("unreadable samples file");
    request.samples = fromFile ? SampleChoice(std::move(sets)) : sampleListChoice(samples);
    return request;
}

// Gives the yardstick for the selection tests: the splitter's own output with a default request.
// Comparing with it checks which samples and lines are chosen, not how a line is written. The
// run's record is dropped, so a failed run would show as missing files in the comparison that
// follows.
QMap<QByteArray, QByteArray> fullSplit(const QByteArray &vcf = input)
{
    MemoryFileSystem fileSystem;
    runInMemory(fileSystem, vcf, SplitLimits());
    return fileSystem.filesIn("/mem/in.vcf_samples");
}

// Done with that many samples, noting the regions' contigs that input's 1,
// 2 and X lack.
RunFacts doneWithAbsentContigs(int samples, const QByteArrayList &absent)
{
    // With an empty list the contigs of the input are not noted either, so a run whose regions all
    // name known contigs must equal plain doneFacts. With {"7"}, the facts hold 7 as absent and 1,
    // 2 and X as what the input has.
    RunFacts facts = doneFacts(samples);
    facts.absentContigs = absent;
    if (!absent.isEmpty())
        facts.inputContigs = {"1", "2", "X"};
    return facts;
}

// Runs in one pass and in passes of one sample, with tiny reads, plain and
// compressed; every run must write `expected`.
void checkAllLayouts(SplitRequest request, const RunFacts &facts,
                     const QMap<QByteArray, QByteArray> &expected, const QByteArray &vcf = input)
{
    // Six runs in all: 0 puts every sample in one pass, 1 gives each sample its own pass, and 2
    // makes groups that can leave an odd sample over, as with three samples in passes of two and
    // one.
    for (const int group : {0, 1, 2}) {
        for (const bool compressed : {false, true}) {
            const QString context = QStringLiteral("group %1, compressed %2").arg(group).arg(compressed);
            SplitLimits settings;
            settings.maxOpenSamples = group;
            // Seven bytes are shorter than any data line in these texts, so lines, columns and
            // even header keys are split across reads. The other groups pass 0, leaving the chunk
            // size unset.
            settings.chunkSize = group == 1 ? 7 : 0;
            // The request is a copy, so changing its output here does not reach the caller. Both
            // fields are set in each round because the format of the round before is still in it.
            request.output.format = compressed ? OutputFiles::Format::Compressed : OutputFiles::Format::Plain;
            request.output.index = OutputFiles::Index::None;
            MemoryFileSystem fileSystem;
            // A failed check returns from this helper and not from the test method that called it.
            // The failure is still recorded, and context tells which of the six runs it was.
            // Nothing after the call in a test may therefore rely on the check having passed.
            QVERIFY2(factsOf(runInMemory(fileSystem, vcf, settings, request)) == facts, qPrintable(context));
            const auto files = fileSystem.filesIn("/mem/in.vcf_samples");
            // Compressed output is compared after inflating, so the division into blocks does not
            // matter, while the text inside has to match byte for byte.
            QVERIFY2((compressed ? inflated(files) : files) == expected, qPrintable(context));
        }
    }
}

// ostrel-split's exit code, its stderr after the sample count, and the files it wrote.
struct CliRun
{
    // Stays -1 when the program does not start, crashes or takes longer than a minute. A caller
    // comparing with 0 then fails; err and files are empty in that case.
    int exitCode = -1;
    QByteArray err;
    QMap<QByteArray, QByteArray> files;
};

CliRun runCli(const QString &directory, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    // The output directory is given relative to the working directory, so the files land in
    // directory/out, the place read back below. Input and samples files in arguments can be named
    // relative to the same directory.
    process.start(QStringLiteral(OSTREL_SPLIT), QStringList{"-o", "out"} + arguments);
    CliRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.err = process.readAllStandardError();
    run.files = readDirectory(directory + QStringLiteral("/out"));
    return run;
}

bool runProgram(const QString &program, const QStringList &arguments)
{
    // True means a normal exit with code 0 within a minute. A program that cannot be started also
    // gives false, so a missing tool fails the test that needs it instead of skipping it.
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Samples A to E, for comparing with bcftools +split: multi-allelic sites,
// missing QUAL, FILTER, INFO and FORMAT values, Number=R AD, haploid and
// half-missing genotypes.
const QByteArray cohort =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=1,length=10000>\n"
    "##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
    "##FILTER=<ID=q10,Description=\"Low quality\">\n"
    "##FILTER=<ID=s50,Description=\"Few samples\">\n"
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Frequency\">\n"
    "##INFO=<ID=SRC,Number=1,Type=String,Description=\"Source\">\n"
    "##INFO=<ID=DB,Number=0,Type=Flag,Description=\"Known\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Allele depths\">\n"
    "##FORMAT=<ID=GQ,Number=1,Type=Float,Description=\"Quality\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\tD\tE\n"
    "1\t100\trs1\tA\tG\t50\tPASS\tDP=30;AF=0.5;SRC=x;DB\tGT:DP:AD:GQ\t0/1:10:5,5:30\t0/0:12:12,0:40\t1/1:8:0,8:20.5\t./.:.:.:.\t0|0:3:3,0:9\n"
    "1\t200\t.\tC\tT,G\t.\tq10\tDP=5;AF=0.1,0.2\tGT:DP:AD\t0/2:4:3,0,4\t1/2:9:0,3,6\t0/0:8:8,0,0\t0/0:2:2,0,0\t./1:1:0,1,0\n"
    "1\t300\trs3;rs4\tAT\tA\t7.5\tq10;s50\t.\tGT:DP\t0|0:20\t0|1:.\t.:3\t1|1:30\t0/0:.\n"
    "1\t400\trs5\tGA\tTC\t99\t.\tSRC=y\tGT:AD\t0/0:9,0\t0/0:.,.\t0/1:4,.\t0/0:7,1\t0/0:0,0\n"
    "1\t500\t.\tT\t.\t20\tPASS\tDP=40\tGT\t0/0\t0/0\t0/0\t0\t./.\n"
    "1\t600\trs6\tG\tGTT,A\t60\tPASS\tDP=8;AF=0.3,0.4;SRC=x\tGT:DP:AD\t1/1:3:0,3,0\t0/1:5:2,3,0\t2/2:4:0,0,4\t1/2:6:0,3,3\t0/0:9:9,0,0\n";

// Splits a file on disk, in passes of `group` samples (0: one pass), into
// plain files in outputDirectory, stopped at the stop request after
// `asksBeforeStop` (never when negative).
RunRecord runOnDisk(const QString &path, const QString &outputDirectory, SplitRequest request, int group,
                    int asksBeforeStop = -1)
{
    RunObserver report;
    int asked = 0;
    // With asksBeforeStop 3 the first three requests are answered no and the fourth and later ones
    // yes; with 0 the first one already stops. A negative value ends the test before the counter
    // moves. The lambda refers to the local counter, which is fine because runSplit returns before
    // it goes out of scope.
    report.onStopRequest = [&asked, asksBeforeStop] { return asksBeforeStop >= 0 && ++asked > asksBeforeStop; };
    SplitLimits settings;
    settings.maxOpenSamples = group;
    request.output.format = OutputFiles::Format::Plain;
    // Any index is found by the splitter from the input's path; none is passed in. Callers choose
    // between a whole read and an indexed one by whether an index file lies beside path.
    runSplit(QFile::encodeName(path), QFile::encodeName(outputDirectory), report, request, settings);
    return report.record;
}

// How a compressed input is indexed: its name's ending, and the tool that
// writes it and its index.
enum class IndexKind { Tbi, Csi, BcfCsi };

QString suffixOf(IndexKind kind)
{
    return kind == IndexKind::BcfCsi ? QStringLiteral(".bcf") : QStringLiteral(".vcf.gz");
}

QString indexSuffixOf(IndexKind kind)
{
    // Both CSI cases share one ending, so the full index name has to be built from suffixOf
    // followed by this: .vcf.gz.tbi, .vcf.gz.csi or .bcf.csi.
    return kind == IndexKind::Tbi ? QStringLiteral(".tbi") : QStringLiteral(".csi");
}

// What BCF needs declared in the header that vcf leaves out: its FORMAT keys
// and the contigs of its data lines.
QByteArray declarations(const QByteArray &vcf)
{
    // The three FORMAT keys are those of input's data lines and are added whether or not a given
    // text uses them. A test text with another FORMAT, INFO or FILTER key would need it declared
    // as well before it could be turned into BCF.
    QByteArray declared = "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                          "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
                          "##FORMAT=<ID=GTX,Number=1,Type=String,Description=\"Other\">\n";
    for (const QByteArray &line : vcf.split('\n')) {
        // The newline at the end belongs to the text searched for, so that a contig is matched by
        // its complete declaration and not by the start of a longer one. For header lines the
        // value built here is dropped by the test below.
        const QByteArray contig = "##contig=<ID=" + line.left(line.indexOf('\t')) + ">\n";
        // Looking into declared as well gives one declaration per contig however many lines it
        // has: longInput's 20000 lines of contig 1 add a single one. Contigs are declared in the
        // order in which their first data line comes.
        if (!line.startsWith('#') && !line.isEmpty() && !vcf.contains(contig) && !declared.contains(contig))
            declared += contig;
    }
    return declared;
}

// bgzip's (or bcftools's BCF) form of vcf at path, and a copy with an index beside it.
void writeCompressed(const QString &path, const QString &indexedPath, const QByteArray &vcf,
                     IndexKind kind = IndexKind::Tbi)
{
    // For BCF the declarations go in right after the first line, since ##fileformat has to stay
    // first in a VCF header. The text is written under a name of its own, path plus .txt, because
    // path itself is the result.
    writeFile(path + ".txt", kind == IndexKind::BcfCsi ? QByteArray(vcf).insert(vcf.indexOf('\n') + 1, declarations(vcf)) : vcf);
    if (kind == IndexKind::BcfCsi) {
        QVERIFY(runProgram(BCFTOOLS, {"view", "--no-version", "-Ob", "-o", path, path + ".txt"}));
    } else {
        // bgzip replaces its argument by a file with .gz added, so path.txt becomes path.txt.gz
        // and still has to be renamed. A rename or copy in Qt does not overwrite, hence path and
        // indexedPath must both be new names in their directory.
        QVERIFY(runProgram(BGZIP, {"-f", path + ".txt"}));
        QVERIFY(QFile::rename(path + ".txt.gz", path));
    }
    // The index is made from the copy, so it lies beside indexedPath alone and the file at path
    // stays without one. The two have identical bytes, which lets a test attribute any difference
    // in output to the index.
    QVERIFY(QFile::copy(path, indexedPath));
    // bcftools index writes a .csi by default, and tabix a .tbi unless -C asks for .csi. Like the
    // checks above, these leave just this helper on failure, so callers that need the index check
    // that it exists.
    if (kind == IndexKind::BcfCsi)
        QVERIFY(runProgram(BCFTOOLS, {"index", indexedPath}));
    else
        QVERIFY(runProgram(TABIX, QStringList{"-p", "vcf"} + (kind == IndexKind::Csi ? QStringList{"-C"} : QStringList())
                                      + QStringList{indexedPath}));
}

} // namespace

// Lets the enumeration be a column type: addColumn and QFETCH carry values through Qt's meta-type
// system.
Q_DECLARE_METATYPE(RegionProblem::Kind)

class TestSplitSelect : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first and then calls the slot without that ending once
    // per row. The names and types given to addColumn there must equal those in QFETCH, a mismatch
    // showing up at run time and not when compiling.
    void choosesSamples_data();
    void choosesSamples();
    void refusesSampleChoice_data();
    void refusesSampleChoice();
    void keepsAltGenotypes_data();
    void keepsAltGenotypes();
    void keepsLinesInRegions_data();
    void keepsLinesInRegions();
    void refusesMalformedRegions_data();
    void refusesMalformedRegions();
    void readsRegionsFilePositions_data();
    void readsRegionsFilePositions();
    void failsWithoutLeavingFiles_data();
    void failsWithoutLeavingFiles();
    void stopsWithCompleteFiles_data();
    void stopsWithCompleteFiles();
    void readsThroughIndexAsWhole_data();
    void readsThroughIndexAsWhole();
    void readsOnlyBlocksOfRegions();
    void selectsOnCommandLine_data();
    void selectsOnCommandLine();
    void splitsAsBcftools_data();
    void splitsAsBcftools();
};

void TestSplitSelect::choosesSamples_data()
{
    QTest::addColumn<QByteArray>("samples");
    QTest::addColumn<bool>("fromFile");
    // The right side of = is looked up in the full split, where the second sample named A has
    // A_2.vcf. With "see.vcf=C.vcf" the run must write see.vcf with exactly the bytes that the
    // full split puts in C.vcf.
    QTest::addColumn<QByteArrayList>("files");  // "written=file of the full split"

    QTest::newRow("list") << QByteArray("C,B") << false << QByteArrayList{"B.vcf=B.vcf", "C.vcf=C.vcf"};
    QTest::newRow("all but") << QByteArray("^A") << false << QByteArrayList{"B.vcf=B.vcf", "C.vcf=C.vcf"};
    QTest::newRow("all but, twins kept") << QByteArray("^C") << false
                                         << QByteArrayList{"A.vcf=A.vcf", "A_2.vcf=A_2.vcf", "B.vcf=B.vcf"};
    QTest::newRow("a twin name chooses both") << QByteArray("A") << false
                                              << QByteArrayList{"A.vcf=A.vcf", "A_2.vcf=A_2.vcf"};
    QTest::newRow("file without names") << QByteArray("C\r\n\nB\n") << true
                                        << QByteArrayList{"B.vcf=B.vcf", "C.vcf=C.vcf"};
    // A - in the second column keeps the sample's name and the third column names the file. For
    // ../b/x the expected name is _.._b_x: both slashes turn into underscores and one more goes in
    // front, so the name neither leaves the directory nor begins with a dot.
    QTest::newRow("file with names, cleaned") << QByteArray("C\t-\tsee\nB\t-\t../b/x\n") << true
                                              << QByteArrayList{"_.._b_x.vcf=B.vcf", "see.vcf=C.vcf"};
    QTest::newRow("file naming a twin's files") << QByteArray("A\n") << true
                                                << QByteArrayList{"A.vcf=A.vcf", "A_2.vcf=A_2.vcf"};
    // The literal is broken before C because C is a hexadecimal digit: written together, \xBFC
    // would be read as a single escape. The mark is dropped at the start of a samples file; one
    // further inside belongs to the name, as a row of refusesSampleChoice expects.
    QTest::newRow("file with a byte-order mark") << QByteArray("\xEF\xBB\xBF" "C\nB\n") << true
                                                 << QByteArrayList{"B.vcf=B.vcf", "C.vcf=C.vcf"};
}

// The files are the full split's, renamed where the file says so.
void TestSplitSelect::choosesSamples()
{
    QFETCH(QByteArray, samples);
    QFETCH(bool, fromFile);
    QFETCH(QByteArrayList, files);

    const SplitRequest request = sampleChoice(samples, fromFile);
    const QMap<QByteArray, QByteArray> full = fullSplit(twinInput);
    // Files not listed must be absent, since the whole maps are compared. The number of samples
    // expected in the record is the number of files, which is why a twin name such as A counts as
    // two.
    QMap<QByteArray, QByteArray> expected;
    for (const QByteArray &file : files)
        expected.insert(file.split('=').first(), full.value(file.split('=').last()));
    checkAllLayouts(request, doneFacts(int(files.size())), expected, twinInput);
}

void TestSplitSelect::refusesSampleChoice_data()
{
    QTest::addColumn<QByteArray>("samples");
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<int>("failure");        // Failure::Kind
    QTest::addColumn<QByteArray>("subject");  // the name refused
    QTest::addColumn<QByteArrayList>("nearest");  // the names told with it

    // The kinds are passed as int columns and turned back into Failure::Kind in the test, so that
    // this enumeration needs no meta-type declaration here.
    const int notFound = int(Failure::Kind::SampleNotFound);
    const int usedTwice = int(Failure::Kind::NameUsedTwice);
    const int noneChosen = int(Failure::Kind::NoSamplesChosen);
    const QByteArrayList none;
    QTest::newRow("unknown name") << QByteArray("A,Q") << false << notFound << QByteArray("Q") << none;
    QTest::newRow("unknown name left out") << QByteArray("^Q") << false << notFound << QByteArray("Q") << none;
    // A name in another case is told its nearest.
    QTest::newRow("unknown name in a file") << QByteArray("B\na\n") << true << notFound << QByteArray("a")
                                            << QByteArrayList{"A"};
    // With two columns the second one renames the sample and its file, so both samples would write
    // q.vcf.
    QTest::newRow("output name twice") << QByteArray("B\tq\nC\tq\n") << true << usedTwice << QByteArray("q") << none;
    // The names differ as written, q/r and q\r, and collide only after both separators have become
    // underscores. The clash must therefore be looked for among the cleaned names, and the cleaned
    // form is the one reported.
    QTest::newRow("output name twice once cleaned") << QByteArray("B\tq/r\nC\tq\\r\n") << true << usedTwice
                                                    << QByteArray("q_r") << none;
    // B is renamed to C while C keeps its own name. The check has to cover names taken over from
    // the input as well as those given in the file.
    QTest::newRow("output name of another sample") << QByteArray("B\tC\nC\n") << true << usedTwice
                                                   << QByteArray("C") << none;
    // One line stands for both samples named A, so a single given name z would have to serve two
    // files. Without a given name the second gets A_2 instead, as choosesSamples shows.
    QTest::newRow("output name for twins") << QByteArray("A\tz\n") << true << usedTwice << QByteArray("z") << none;
    QTest::newRow("nothing chosen") << QByteArray("^A,B,C") << false << noneChosen << QByteArray() << none;
    // The blank line is skipped and the file parses as an empty choice. It is refused by the run;
    // it does not fall back to all samples.
    QTest::newRow("empty file") << QByteArray("\n") << true << noneChosen << QByteArray() << none;
    // Invisible characters count as part of a name and are not trimmed, so C followed by a
    // zero-width space is a different sample from C. The subject is compared as bytes, which keeps
    // the odd character in what is reported.
    QTest::newRow("a zero-width space") << QByteArray("C\xE2\x80\x8B") << false << notFound
                                        << QByteArray("C\xE2\x80\x8B") << none;
    QTest::newRow("a non-breaking space") << QByteArray("B\xC2\xA0\n") << true << notFound
                                          << QByteArray("B\xC2\xA0") << none;
    QTest::newRow("a control character") << QByteArray("\x01" "C") << false << notFound << QByteArray("\x01" "C")
                                         << none;
    QTest::newRow("a byte-order mark inside") << QByteArray("B,\xEF\xBB\xBF" "C") << false << notFound
                                              << QByteArray("\xEF\xBB\xBF" "C") << none;
}

// Nothing is created.
void TestSplitSelect::refusesSampleChoice()
{
    QFETCH(QByteArray, samples);
    QFETCH(bool, fromFile);
    QFETCH(int, failure);
    QFETCH(QByteArray, subject);
    QFETCH(QByteArrayList, nearest);

    const SplitRequest request = sampleChoice(samples, fromFile);
    MemoryFileSystem fileSystem;
    const RunRecord run = runInMemory(fileSystem, twinInput, SplitLimits(), request);
    QCOMPARE(factsOf(run), failedFacts(Failure::Kind(failure)));
    QCOMPARE(run.outcome.failure.subject, subject);
    QCOMPARE(run.outcome.failure.nearest, nearest);
    // The input is in the same file system, so it is the one file allowed to remain, and /mem the
    // one directory. An output directory created before the samples were checked would appear
    // here.
    QCOMPARE(fileSystem.files.keys(), QByteArrayList{"/mem/in.vcf"});
    QCOMPARE(fileSystem.directories.values(), QByteArrayList{"/mem"});
}

void TestSplitSelect::keepsAltGenotypes_data()
{
    QTest::addColumn<QByteArray>("samples");
    QTest::addColumn<QByteArray>("regions");
    QTest::addColumn<QByteArrayList>("ids");  // "file=IDs"

    // del 0/1 0/0 ./.; a 0/0 0|1 1/1; b . ./2 0; c 1 0|0 0/10; d DP:GT; e FORMAT .; f 0|0 1|0 ./.; g GTX.
    QTest::newRow("ALT only") << QByteArray() << QByteArray()
                              << QByteArrayList{"A.vcf=del,c,d,e,g", "B.vcf=a,b,d,e,f,g", "C.vcf=a,c,d,e,g"};
    // Regions 1:1-250 and X leave del, a, b and g. A then has 0/1, 0/0 and . on the first three
    // and keeps del; C has ./., 1/1 and 0 and keeps a. g stays in both because its FORMAT is GTX,
    // not GT.
    QTest::newRow("with samples and regions") << QByteArray("^B") << QByteArray("1:1-250,X")
                                              << QByteArrayList{"A.vcf=del,g", "C.vcf=a,g"};
}

// Lines without GT first in FORMAT go to every sample.
void TestSplitSelect::keepsAltGenotypes()
{
    QFETCH(QByteArray, samples);
    QFETCH(QByteArray, regions);
    QFETCH(QByteArrayList, ids);

    SplitRequest request;
    request.lines.altOnly = true;
    if (!samples.isEmpty())
        request.samples = sampleListChoice(samples);
    // selectRegions is set apart from the list, so an empty list and no restriction are different
    // things. The parse is skipped for a row without regions, as an empty text is a malformed one.
    request.lines.selectRegions = !regions.isEmpty();
    RegionProblem problem;
    QVERIFY(regions.isEmpty() || parseRegions(regions, request.lines.regions, problem));
    const QMap<QByteArray, QByteArray> full = fullSplit();
    QMap<QByteArray, QByteArray> expected;
    for (const QByteArray &file : ids) {
        // Each file has its own list of IDs here, unlike the region tests, because genotypes are
        // judged per sample: c has 1, 0|0 and 0/10, so it goes to A and C but not to B.
        const QByteArray name = file.split('=').first();
        expected.insert(name, keepIds(full.value(name), file.split('=').last()));
    }
    checkAllLayouts(request, doneFacts(int(ids.size())), expected);
}

void TestSplitSelect::keepsLinesInRegions_data()
{
    QTest::addColumn<QByteArray>("regions");
    QTest::addColumn<QByteArray>("ids");
    // The input, and the one whose index lies beside it (read through the index).
    QTest::addColumn<QByteArray>("vcf");
    // The last columns serve readsThroughIndexAsWhole, which reuses this table;
    // keepsLinesInRegions reads the text uncompressed and does not fetch indexed or fits.
    QTest::addColumn<QByteArray>("indexed");
    QTest::addColumn<QByteArrayList>("absent");  // the regions' contigs the input lacks, of 1, 2 and X
    // Whether the index fits the input; one that does not is read past, as a note says.
    QTest::addColumn<bool>("fits");

    QTest::newRow("single") << QByteArray("1:150-300") << QByteArray("b,c,d") << input << input << QByteArrayList() << true;
    // del starts at 95 with a REF of 12 bases and so covers 95 to 106. It counts as lying in
    // 1:100-100, and in 1:90-99 below, while 1:150-300 begins after its end.
    QTest::newRow("one position, and a deletion over it") << QByteArray("1:100-100") << QByteArray("del,a") << input << input << QByteArrayList() << true;
    QTest::newRow("from a position on") << QByteArray("1:250-") << QByteArray("c,d") << input << input << QByteArrayList() << true;
    QTest::newRow("several on two contigs") << QByteArray("1:90-99,X") << QByteArray("del,g") << input << input << QByteArrayList() << true;
    // b at 200 lies in all three regions and a in two of them, yet each is written once. The
    // regions act as a union and not as separate queries whose results are joined.
    QTest::newRow("overlapping, each line once") << QByteArray("1:100-250,1:200-300,1:1-1000")
                                                 << QByteArray("del,a,b,c,d") << input << input << QByteArrayList() << true;
    QTest::newRow("adjacent") << QByteArray("1:100-199,1:200-200") << QByteArray("del,a,b") << input << input << QByteArrayList() << true;
    QTest::newRow("given out of order, written in input order") << QByteArray("2:1-1000,1:300-300")
                                                                << QByteArray("c,d,e,f") << input << input << QByteArrayList() << true;
    QTest::newRow("whole contig") << QByteArray("2") << QByteArray("e,f") << input << input << QByteArrayList() << true;
    QTest::newRow("contig absent") << QByteArray("7,1:301-1000") << QByteArray() << input << input
                                   << QByteArrayList{"7"} << true;
    // The last colon separates contig and position, so this asks for position 5 on a contig called
    // 1:100-100, which the input lacks. Contig 1 must not be searched instead.
    QTest::newRow("contig named like a position") << QByteArray("1:100-100:5") << QByteArray() << input << input
                                                  << QByteArrayList{"1:100-100"} << true;
    QTest::newRow("contigs absent, named in the header")
        << QByteArray("chr1,chr2:5") << QByteArray() << contigsInput << contigsInput
        << QByteArrayList{"chr1", "chr2"} << true;
    QTest::newRow("digit groups, as tabix reads them") << QByteArray("1:1,000-1,000,000,X") << QByteArray("g")
                                                       << input << input << QByteArrayList() << true;
    // A comma is part of a number just when three digits follow as a group. Hence 2,000 is read as
    // 2000, and the comma before the final 2 starts a new region, the whole of contig 2.
    QTest::newRow("digit groups and a region after them") << QByteArray("1:100-2,000,2") << QByteArray("del,a,b,c,d,e,f")
                                                          << input << input << QByteArrayList() << true;
    QTest::newRow("a contig in braces") << QByteArray("{1}:150-300,{X}") << QByteArray("b,c,d,g") << input << input << QByteArrayList() << true;
    // Read as contig and position this would be position 1 of HLA-A*01 and yield h0. The header
    // declares the full text as a contig, and that meaning wins, giving h1 and h2.
    QTest::newRow("a header's contig named with a colon") << QByteArray("HLA-A*01:01") << QByteArray("h1,h2")
                                                          << colonInput << colonInput << QByteArrayList() << true;
    // Braces fix where the name ends, so 6-7 applies to HLA-A*01:01 and leaves out h1 at 5. The
    // second region has no such declared name and is split at its colon: HLA-A*01 at 1, which is
    // h0.
    QTest::newRow("a contig with a colon, in braces") << QByteArray("{HLA-A*01:01}:6-7,HLA-A*01:1")
                                                      << QByteArray("h0,h2") << colonInput << colonInput << QByteArrayList() << true;
    // A POS with leading zeros lies in no region: tabix would place 010 at 8.
    QTest::newRow("POS with leading zeros") << QByteArray("1:9-12") << QByteArray("z3") << zeroInput << zeroInput << QByteArrayList() << true;
    QTest::newRow("POS with leading zeros, where tabix reads none")
        << QByteArray("1:10-11") << QByteArray() << zeroInput << zeroInput << QByteArrayList() << true;
    QTest::newRow("POS with leading zeros, whole contig")
        << QByteArray("1") << QByteArray("z0,z3") << zeroInput << zeroInput << QByteArrayList() << true;
    QTest::newRow("index of another file") << QByteArray("1:150-300") << QByteArray("b,c,d") << input << longInput() << QByteArrayList() << false;
    // Its blocks lie beyond the input's end: not "the compressed data is corrupt".
    QTest::newRow("index of another file, past the input's blocks")
        << QByteArray("1:15000-16000") << QByteArray() << input << longInput() << QByteArrayList() << false;
    // As when the file is rewritten with a contig appended, in the second its index was made.
    const QByteArray beforeX = input.left(input.indexOf("X\t10\t"));
    // The index was built from a text that ends before X's line, so it knows nothing of that
    // contig. Trusting it would lose g; the expected result is that of a whole read, along with a
    // note about the index.
    QTest::newRow("index made before a contig was appended") << QByteArray("X") << QByteArray("g") << input << beforeX
                                                              << QByteArrayList() << false;
    QTest::newRow("index made before a contig was appended, its other contigs asked for")
        << QByteArray("2,X") << QByteArray("e,f,g") << input << beforeX << QByteArrayList() << false;
}

void TestSplitSelect::keepsLinesInRegions()
{
    QFETCH(QByteArray, regions);
    QFETCH(QByteArray, ids);
    QFETCH(QByteArray, vcf);
    QFETCH(QByteArrayList, absent);

    SplitRequest request;
    request.lines.selectRegions = true;
    RegionProblem problem;
    // The contig names are resolved when the run meets the input, not here: the parser is given no
    // header, although HLA-A*01:01 can be read in two ways.
    QVERIFY(parseRegions(regions, request.lines.regions, problem));
    checkAllLayouts(request, doneWithAbsentContigs(3, absent), expectedFiles(fullSplit(vcf), ids), vcf);
}

void TestSplitSelect::refusesMalformedRegions_data()
{
    QTest::addColumn<QByteArray>("regions");
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<RegionProblem::Kind>("kind");
    QTest::addColumn<QByteArray>("position");

    using Kind = RegionProblem::Kind;
    QTest::newRow("empty") << QByteArray("") << QByteArray("") << Kind::Empty << QByteArray();
    QTest::newRow("empty after a comma") << QByteArray("1,") << QByteArray("") << Kind::Empty << QByteArray();
    QTest::newRow("no contig") << QByteArray(":5-6") << QByteArray(":5-6") << Kind::NoContig << QByteArray();
    // The third value is the piece at fault within the region: the 0 here, the end 8 of 2:9-8
    // below, the text 1e3 further on. A null value means that the row makes no claim about it.
    QTest::newRow("position 0") << QByteArray("1:0-5") << QByteArray("1:0-5") << Kind::PositionZero << QByteArray("0");
    // The first region is well formed and the second is not. The whole list is refused, and the
    // region reported is the bad one alone, without its neighbour.
    QTest::newRow("end before start") << QByteArray("1,2:9-8") << QByteArray("2:9-8") << Kind::FromAfterTo
                                      << QByteArray("8");
    QTest::newRow("not a number") << QByteArray("1:1e3") << QByteArray("1:1e3") << Kind::NotANumber
                                  << QByteArray("1e3");
    QTest::newRow("negative") << QByteArray("1:-5") << QByteArray("1:-5") << Kind::NotANumber << QByteArray();
    QTest::newRow("brace not closed") << QByteArray("{HLA:1-5") << QByteArray("{HLA:1-5") << Kind::UnclosedBrace
                                      << QByteArray();
}

void TestSplitSelect::refusesMalformedRegions()
{
    QFETCH(QByteArray, regions);
    QFETCH(QByteArray, bad);
    QFETCH(RegionProblem::Kind, kind);
    QFETCH(QByteArray, position);

    QList<Region> parsed;
    RegionProblem problem;
    // An empty region has to be reported as empty text, which is also what an untouched field
    // would hold. The placeholder makes sure that the parser really set it.
    problem.region = "unset";
    QVERIFY(!parseRegions(regions, parsed, problem));
    QCOMPARE(problem.region, bad);
    QCOMPARE(problem.kind, kind);
    // isNull() tells QByteArray() from QByteArray(""), which compare as equal. Rows with the
    // former skip this check.
    if (!position.isNull())
        QCOMPARE(problem.position, position);
}

// FROM and TO of a regions file group digits as a region list does; other
// commas make no number.
void TestSplitSelect::readsRegionsFilePositions_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<RegionProblem::Kind>("kind");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");

    using Kind = RegionProblem::Kind;
    QTest::newRow("digit groups") << QByteArray("1\t1,000\t2,000,000") << Kind::None << 1000LL << 2000000LL;
    // The first group may be longer than three digits, so 1234,567 is 1234567. After a comma
    // exactly three digits are needed: 2,0,0 and 200, with nothing behind the comma are refused.
    QTest::newRow("a long first group") << QByteArray("1\t1234,567\t1234,568") << Kind::None << 1234567LL << 1234568LL;
    QTest::newRow("trailing comma") << QByteArray("1\t50\t200,") << Kind::NotANumber << 0LL << 0LL;
    QTest::newRow("groups of one") << QByteArray("1\t2,0,0\t300") << Kind::NotANumber << 0LL << 0LL;
    QTest::newRow("leading comma") << QByteArray("1\t,100\t300") << Kind::NotANumber << 0LL << 0LL;
}

void TestSplitSelect::readsRegionsFilePositions()
{
    QFETCH(QByteArray, line);
    QFETCH(RegionProblem::Kind, kind);
    QFETCH(qint64, from);
    QFETCH(qint64, to);

    QList<Region> regions;
    RegionProblem problem;
    QCOMPARE(parseRegionsFile(line + '\n', false, regions, problem), kind == RegionProblem::Kind::None);
    QCOMPARE(problem.kind, kind);
    if (kind != RegionProblem::Kind::None) {
        // An error names the complete line without its newline, not just the column at fault, so
        // that it can be found in the file.
        QCOMPARE(problem.region, line);
        return;
    }
    QCOMPARE(regions.size(), 1);
    QCOMPARE(regions.first().from, from);
    QCOMPARE(regions.first().to, to);
}

// Samples, ALT-only and regions at once, in passes of one sample.
SplitRequest everyChoice()
{
    // Regions are filled in directly, bypassing the parser. Samples A and C remain, and their
    // files hold del and g, and a and g: the byte counts of failsWithoutLeavingFiles are based on
    // these lines.
    SplitRequest request;
    request.samples = sampleListChoice("^B");
    request.lines.altOnly = true;
    request.lines.selectRegions = true;
    request.lines.regions = {{"1", 1, 250}, {"X", 1, Region::contigEnd}};
    return request;
}

void TestSplitSelect::failsWithoutLeavingFiles_data()
{
    QTest::addColumn<int>("failingRead");
    QTest::addColumn<qint64>("spaceLeft");
    QTest::addColumn<int>("failure");  // Failure::Kind
    QTest::addColumn<int>("code");

    // input is a little under 400 bytes, so with chunks of 64 bytes one pass needs about six reads
    // for its data. The sixteenth falls after the first pass; changing input's length or the chunk
    // size can move it to another pass.
    QTest::newRow("read fails in the second pass") << 16 << qint64(-1) << int(Failure::Kind::ReadInput) << EIO;
    // The files need 267 bytes, the last 61 of them for C's data lines.
    QTest::newRow("disk full in the second pass") << 0 << qint64(240) << int(Failure::Kind::Write) << ENOSPC;
}

void TestSplitSelect::failsWithoutLeavingFiles()
{
    QFETCH(int, failingRead);
    QFETCH(qint64, spaceLeft);
    QFETCH(int, failure);
    QFETCH(int, code);

    MemoryFileSystem fileSystem;
    fileSystem.failingRead = failingRead;
    fileSystem.readError = EIO;
    fileSystem.spaceLeft = spaceLeft;
    SplitLimits settings;
    // One sample per pass makes A's file complete before C's data lines are written. The test then
    // shows that a finished file is removed too when a later pass fails.
    settings.maxOpenSamples = 1;
    settings.chunkSize = 64;
    const RunRecord run = runInMemory(fileSystem, input, settings, everyChoice());

    QCOMPARE(factsOf(run), failedFacts(Failure::Kind(failure), 2));
    QCOMPARE(run.outcome.failure.code, code);
    QCOMPARE(fileSystem.files.keys(), QByteArrayList{"/mem/in.vcf"});
    QCOMPARE(fileSystem.directories.values(), QByteArrayList{"/mem"});
}

namespace {

// Regions read through an index skip the lines before them; read whole,
// they are read and left out.
bool readsRegionsWhole(const InputKind &kind)
{
    // Used with its counterpart below to give one choice of regions two expectations, depending on
    // the kind of input. A kind belongs to exactly one of them.
    return !kind.indexed;
}

bool readsRegionsThroughIndex(const InputKind &kind)
{
    return kind.indexed;
}

} // namespace

void TestSplitSelect::stopsWithCompleteFiles_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QByteArray>("regions");  // empty: none
    QTest::addColumn<QByteArray>("targets");  // empty: none; ^: all but these
    QTest::addColumn<QByteArray>("filter");   // -i EXPR or -e EXPR; empty: none
    QTest::addColumn<bool>("altOnly");
    // A value of 3 lets three data lines through and stops at the next request. Which three they
    // are depends on what the reader hands out, so an index can change the result.
    QTest::addColumn<int>("asks");       // stop requests before the one that stops
    // Lines dropped by regions or targets are not counted, but those dropped by genotype or filter
    // are. With --alt-only, del, a and b count as 3 although A's file keeps just del; with the
    // targets 1:150-300 the same three lines count as 1.
    QTest::addColumn<qint64>("held");    // the data lines counted in the files cut short
    QTest::addColumn<QByteArray>("a");   // IDs of A's file
    QTest::addColumn<QByteArray>("c");   // IDs of C's file when written in the same pass as A's

    KindRows("samples, --alt-only and regions")
        << QByteArray("1:1-250,X") << QByteArray() << QByteArray() << true << 3
        << qint64(3) << QByteArray("del") << QByteArray("a");
    // Of del, a and b, only b lies in the regions; through the index b, c
    // and d come first.
    KindRows("regions, lines before them read", readsRegionsWhole)
        << QByteArray("1:150-300,X") << QByteArray() << QByteArray() << false << 3
        << qint64(1) << QByteArray("b") << QByteArray("b");
    KindRows("regions, through the index", readsRegionsThroughIndex)
        << QByteArray("1:150-300,X") << QByteArray() << QByteArray() << false << 3
        << qint64(3) << QByteArray("b,c,d") << QByteArray("b,c,d");
    KindRows("targets") << QByteArray() << QByteArray("1:150-300") << QByteArray() << false << 3
                        << qint64(1) << QByteArray("b") << QByteArray("b");
    // del and a lie outside 1:150-300 and are kept, b lies inside and is left out, so two of the
    // three lines read are counted.
    KindRows("all but the targets") << QByteArray() << QByteArray("^1:150-300") << QByteArray() << false << 3
                                    << qint64(2) << QByteArray("del,a")
                                    << QByteArray("del,a");
    // X's line keeps the stop within the first pass through the index too,
    // which hands out only del, a and b of contig 1.
    KindRows("regions and targets") << QByteArray("1:1-250,X") << QByteArray("1:150-300") << QByteArray() << false << 3
                                    << qint64(1) << QByteArray("b")
                                    << QByteArray("b");
    KindRows("-i") << QByteArray() << QByteArray() << QByteArray("-i GT=\"alt\"") << false << 3
                   << qint64(3) << QByteArray("del") << QByteArray("a");
    // The two conditions add up. A's del is 0/1 and falls to -e, its a is 0/0 and its b has no
    // allele, so A's file has no data line; C's a is 1/1, which is not heterozygous and has an ALT
    // allele.
    KindRows("-e and --alt-only") << QByteArray() << QByteArray() << QByteArray("-e GT=\"het\"") << true << 3
                                  << qint64(3) << QByteArray()
                                  << QByteArray("a");
    KindRows("--alt-only") << QByteArray() << QByteArray() << QByteArray() << true << 3
                           << qint64(3) << QByteArray("del") << QByteArray("a");
    KindRows("neither") << QByteArray() << QByteArray() << QByteArray() << false << 3 << qint64(3)
                        << QByteArray("del,a,b") << QByteArray("del,a,b");
}

namespace {

// input with what BCF declares in its header, so that every kind of input
// made from it reads as the same text.
QByteArray declaredInput()
{
    // PASS is declared here because it is the FILTER of each data line. The rest comes from
    // declarations, placed after it in the header.
    return QByteArray(input).insert(input.indexOf('\n') + 1, "##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
                                                                + declarations(input));
}

// A FIFO that holds bytes, its writer gone: a reader takes them as from a
// pipe, then meets its end. The read end held open keeps the bytes in it.
class FilledFifo
{
public:
    // Opening for reading without blocking succeeds at once even though nobody writes yet, and
    // with that reader in place the blocking open for writing returns too. In the other order the
    // constructor would wait for ever. The bytes must fit into the pipe's buffer, as nothing is
    // read while they are written.
    FilledFifo(const QString &path, const QByteArray &bytes)
    {
        const QByteArray name = QFile::encodeName(path);
        if (mkfifo(name.constData(), 0600) != 0 || (keeper = open(name.constData(), O_RDONLY | O_NONBLOCK)) < 0)
            return;
        const int writer = open(name.constData(), O_WRONLY);
        filled = writer >= 0 && write(writer, bytes.constData(), size_t(bytes.size())) == bytes.size();
        // Closing the writer is what gives the later reader an end of input; with the writer still
        // open it would wait for more after the last byte.
        if (writer >= 0)
            close(writer);
    }
    // Once this end is closed too, with no other reader, bytes still in the pipe are lost. The
    // object must therefore live until the run that reads the path is over.
    ~FilledFifo()
    {
        if (keeper >= 0)
            close(keeper);
    }
    // Copying is ruled out because two objects would close the same descriptor.
    FilledFifo(const FilledFifo &) = delete;
    FilledFifo &operator=(const FilledFifo &) = delete;

    bool filled = false;

private:
    // -1 marks a descriptor that was never opened, in which case filled stays false and the
    // destructor closes nothing.
    int keeper = -1;
};

} // namespace

// A stop in the first pass leaves both files whole, the second sample's
// without data lines, and the first with what the stop line tells. A pipe,
// read once, writes both files in one pass: both are cut short alike.
void TestSplitSelect::stopsWithCompleteFiles()
{
    QFETCH(InputKind, kind);
    QFETCH(QByteArray, regions);
    QFETCH(QByteArray, targets);
    QFETCH(QByteArray, filter);
    QFETCH(bool, altOnly);
    QFETCH(int, asks);
    QFETCH(qint64, held);
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, c);

    QTemporaryDir dir;
    const QByteArray vcf = declaredInput();
    QCOMPARE(writeInputKinds(dir.path(), vcf), QByteArray());
    const QString path = dir.filePath(kind.pipe ? "pipe" : kind.file);
    // The FIFO is built in place inside the optional, since its type can be neither copied nor
    // moved. It is declared after the directory and so closed before the directory is removed.
    const std::optional<FilledFifo> pipe =
        kind.pipe ? std::make_optional<FilledFifo>(path, vcf) : std::optional<FilledFifo>();
    QVERIFY(!pipe || pipe->filled);
    SplitRequest request;
    request.samples = sampleListChoice("^B");
    request.lines.altOnly = altOnly;
    request.lines.selectRegions = !regions.isEmpty();
    RegionProblem problem;
    QVERIFY(!request.lines.selectRegions || parseRegions(regions, request.lines.regions, problem));
    // Targets with a leading ^ are stored as a plain list plus a flag, so the ^ is cut off before
    // parsing. Without targets neither flag is set and the list stays empty.
    request.lines.selectTargets = !targets.isEmpty();
    request.lines.excludeTargets = targets.startsWith('^');
    QVERIFY(!request.lines.selectTargets
            || parseRegions(targets.mid(request.lines.excludeTargets ? 1 : 0), request.lines.targets, problem));
    QByteArray unsupported;
    // The option and its space take three characters, which mid(3) removes; -i and -e differ in
    // this flag alone, and the parsed expression is the same.
    request.lines.excludeFilter = filter.startsWith("-e ");
    QVERIFY(filter.isEmpty() || FilterExpression::parse(filter.mid(3), request.lines.filter, unsupported));
    const QString out = dir.filePath("out");

    // A pipe cannot be read a second time, so both samples go into one pass. Other kinds get one
    // pass per sample, which puts the stop in A's pass and leaves C's still to come.
    const SplitOutcome outcome = runOnDisk(path, out, request, kind.pipe ? 0 : 1, asks).outcome;
    QCOMPARE(outcome.status, SplitOutcome::Status::Stopped);
    const FilesAtStop &left = outcome.atStop;
    // In order: complete files, files cut short, the data lines counted in those, and files with
    // headers only. With one sample per pass A is cut short and C empty; from a pipe both are cut
    // short.
    QCOMPARE(QList<qint64>({left.complete, left.partial, left.partialLines, left.empty}),
             kind.pipe ? QList<qint64>({0, 2, held, 0}) : QList<qint64>({0, 1, held, 1}));
    // The yardstick is made from the text with declarations, because each header line ends up in
    // the output. Using input itself would make every file differ in its headers.
    const QMap<QByteArray, QByteArray> full = fullSplit(vcf);
    const QMap<QByteArray, QByteArray> expected{{"A.vcf", keepIds(full.value("A.vcf"), a)},
                                                {"C.vcf", keepIds(full.value("C.vcf"), kind.pipe ? c : QByteArray())}};
    QCOMPARE(readDirectory(out), expected);
}

void TestSplitSelect::readsThroughIndexAsWhole_data()
{
    keepsLinesInRegions_data();
}

// With an index beside the compressed input and without one, the same bytes,
// and those of the full split filtered by hand (BCF: those of the whole BCF,
// as htslib writes its text); in one pass and in several; for each kind of index.
void TestSplitSelect::readsThroughIndexAsWhole()
{
    QFETCH(QByteArray, regions);
    QFETCH(QByteArray, ids);
    QFETCH(QByteArray, vcf);
    QFETCH(QByteArray, indexed);
    QFETCH(QByteArrayList, absent);

    SplitRequest request;
    request.lines.selectRegions = true;
    RegionProblem problem;
    QVERIFY(parseRegions(regions, request.lines.regions, problem));
    // Leaving out B makes two samples, so that group 1 needs two passes and the index has to serve
    // the regions twice.
    request.samples = sampleListChoice("^B");
    QFETCH(bool, fits);
    const RunFacts done = doneWithAbsentContigs(2, absent);
    auto expected = expectedFiles(fullSplit(vcf), ids);
    expected.remove("B.vcf");
    for (const IndexKind kind : {IndexKind::Tbi, IndexKind::Csi, IndexKind::BcfCsi}) {
        QTemporaryDir dir;
        const QString suffix = suffixOf(kind);
        const QString index = dir.filePath("indexed" + suffix + indexSuffixOf(kind));
        writeCompressed(dir.filePath("plain" + suffix), dir.filePath("indexed" + suffix), vcf, kind);
        QVERIFY(QFile::exists(index));
        // Puts the index of the other text in place of the right one, under the name expected for
        // this input. The data file stays as it is, so the correct output is that of a whole read.
        if (indexed != vcf) {
            writeCompressed(dir.filePath("other" + suffix), dir.filePath("otherindexed" + suffix), indexed, kind);
            QVERIFY(QFile::remove(index));
            QVERIFY(QFile::copy(dir.filePath("otherindexed" + suffix + indexSuffixOf(kind)), index));
        }
        for (const int group : {0, 1}) {
            const QString context = QStringLiteral("%1, group %2").arg(indexSuffixOf(kind)).arg(group);
            const QString whole = dir.filePath("plain" + QString::number(group));
            QVERIFY2(factsOf(runOnDisk(dir.filePath("plain" + suffix), whole, request, group)) == done,
                     qPrintable(context));
            const QString out = dir.filePath("indexed" + QString::number(group));
            const QString indexedInput = dir.filePath("indexed" + suffix);
            RunFacts told = done;
            // One entry is expected with two passes as well: an index that does not fit is told
            // once per run, not once per pass.
            if (!fits)
                told.unfitIndexes = {{QFile::encodeName(indexedInput), QFile::encodeName(index)}};
            QVERIFY2(factsOf(runOnDisk(indexedInput, out, request, group)) == told, qPrintable(context));
            // This comparison holds for the three kinds, as both sides come from the same
            // compressed bytes. A BCF is not held against expected because its header has passed
            // through bcftools and has gained declarations.
            QVERIFY2(readDirectory(out) == readDirectory(whole), qPrintable(context));
            if (kind != IndexKind::BcfCsi)
                QVERIFY2(readDirectory(out) == expected, qPrintable(context));
        }
    }
}

// A damaged block outside the regions fails a whole read but not one through
// the index, which never reaches it.
void TestSplitSelect::readsOnlyBlocksOfRegions()
{
    // Some 40000 lines of nearly 50 bytes make close to 2 MB of text. A BGZF block holds at most
    // 64 KiB of it, so there are well over twenty blocks and the middle of the file is far from
    // the first and last lines.
    QByteArray vcf = input.left(input.indexOf("\n1\t") + 1);
    for (int pos = 1; pos <= 40000; ++pos)
        vcf += "1\t" + QByteArray::number(pos) + "\tr" + QByteArray::number(pos) + "\tA\tG\t.\tPASS\tDP="
            + QByteArray::number(pos * 7919 % 1000) + "\tGT\t0/1\t1/1\t0/0\n";
    QTemporaryDir dir;
    writeCompressed(dir.filePath("plain.vcf.gz"), dir.filePath("indexed.vcf.gz"), vcf);
    for (const QString name : {"plain.vcf.gz", "indexed.vcf.gz"}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Overwrites 64 bytes halfway without changing the file's length, so the offsets in the
        // index still hold. Both copies are damaged alike; the index is the one difference between
        // them.
        const qint64 middle = file.size() / 2;
        QVERIFY(file.seek(middle));
        QVERIFY(file.write(QByteArray(64, 'x')) == 64);
    }
    // The index stays as new as the file.
    QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(dir.filePath("indexed.vcf.gz.tbi")).constData(), nullptr, 0)
            == 0);
    SplitRequest request;
    request.lines.selectRegions = true;
    // The regions lie at the two ends of the file with the damaged block between them. Reading on
    // from the first to the second would hit it; just a jump to the second region's block avoids
    // it.
    request.lines.regions = {{"1", 3, 5}, {"1", 39998, 40000}};

    const RunFacts whole = factsOf(runOnDisk(dir.filePath("plain.vcf.gz"), dir.filePath("plain"), request, 0));
    QCOMPARE(whole.failure, Failure::Kind::ReadInput);
    QCOMPARE(factsOf(runOnDisk(dir.filePath("indexed.vcf.gz"), dir.filePath("indexed"), request, 0)), doneFacts(3));
    const QMap<QByteArray, QByteArray> files = readDirectory(dir.filePath("indexed"));
    QCOMPARE(files.keys(), QByteArrayList({"A.vcf", "B.vcf", "C.vcf"}));
    // Cutting the file to the six IDs must change nothing, so no other line is in it. That alone
    // would also hold if lines were missing, which the count of six data lines rules out.
    QCOMPARE(keepIds(files.value("C.vcf"), "r3,r4,r5,r39998,r39999,r40000"), files.value("C.vcf"));
    QCOMPARE(files.value("C.vcf").count("\n1\t"), 6);
}

void TestSplitSelect::selectsOnCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("ids");

    // del begins at 95, before the region, and is kept because its REF reaches 106. The next row
    // judges by POS alone and drops it.
    QTest::newRow("-r") << QStringList{"-r", "1:100-200"} << QByteArray("del,a,b");
    QTest::newRow("-r, by POS alone") << QStringList{"-r", "1:100-200", "--regions-overlap", "pos"} << QByteArray("a,b");
    // The file gives 1:100-100, 1:250-400 and X:1-10, with a header line to skip and both kinds of
    // line ending. b at 200 falls between the first two regions.
    QTest::newRow("-R, comments and CRLF") << QStringList{"-R", "regions.tsv"} << QByteArray("del,a,c,d,g");
    QTest::newRow("-r and -R together") << QStringList{"--regions", "2:150", "--regions-file", "regions.tsv"}
                                        << QByteArray("del,a,c,d,f,g");
}

void TestSplitSelect::selectsOnCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, ids);

    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), input);
    writeFile(dir.filePath("regions.tsv"), "# CHR\tFROM\tTO\r\n1\t100\t100\r\n1\t250\t400\nX\t1\t10\n");

    const CliRun run = runCli(dir.path(), QStringList{"-Ov", "-q"} + arguments + QStringList{"in.vcf"});

    QCOMPARE(run.exitCode, 0);
    // With -q a successful run must leave stderr empty, so a stray warning fails the test as well.
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.files, expectedFiles(fullSplit(), ids));
}

void TestSplitSelect::splitsAsBcftools_data()
{
    QTest::addColumn<QStringList>("arguments");  // for both, s.txt the samples file
    QTest::addColumn<QByteArray>("samplesFile");
    QTest::addColumn<QStringList>("names");  // of the files

    // Each line makes one file named after its first sample, so C,B gives C.vcf. A has a file of
    // its own and is also in E.vcf. The names are listed in sorted order, as the directory is read
    // back, not in the order of the lines.
    QTest::newRow("-S: a file a line, samples as listed")
        << QStringList{"-S", "s.txt"} << QByteArray("C,B\nA\nE,D,A\n")
        << QStringList{"A.vcf", "C.vcf", "E.vcf"};
    QTest::newRow("-S: two columns rename, the file named after the new name")
        << QStringList{"-S", "s.txt"} << QByteArray("A\tfather\nD,B\tdee,bee\nC\n")
        << QStringList{"C.vcf", "dee.vcf", "father.vcf"};
    QTest::newRow("-S: three columns, spaces, - keeps the names")
        << QStringList{"-S", "s.txt"} << QByteArray("B,A  -  pair\nE   ee   single\nC,D\tc,d\tcd\n")
        << QStringList{"cd.vcf", "pair.vcf", "single.vcf"};
    QTest::newRow("-S: a sample in two files") << QStringList{"-S", "s.txt"} << QByteArray("A,B\nB\tbee\n")
                                               << QStringList{"A.vcf", "bee.vcf"};
    // Expressions, each with -i and -e, per sample and in files of several.
    const QByteArray pairs = "A,B\nC,D,E\n";
    // Each expression makes four rows: -i and -e, both with a file per sample and with the groups
    // A,B and C,D,E. Groups matter because a record then stands for several genotypes, which need
    // not all meet the condition.
    const QStringList perSample{"A.vcf", "B.vcf", "C.vcf", "D.vcf", "E.vcf"};
    // Several entries come in pairs on the same operands, such as && beside & and || beside |, so
    // that treating the two spellings alike where bcftools does not would show. s50;q10 lists the
    // filters in the opposite order to the cohort's q10;s50.
    const char *const expressions[] = {
        "QUAL>30", "QUAL!=50", "QUAL<=20", "FILTER=\"PASS\"", "FILTER~\"q10\"", "FILTER!~\"q10\"",
        "FILTER=\".\"", "FILTER!=\"PASS\"", "FILTER=\"s50;q10\"", "INFO/DP>6", "INFO/DP!=5", "INFO/SRC=\"x\"",
        "INFO/SRC!=\"x\"", "INFO/AF>0.25", "ID=\"rs1\"", "ID=\".\"", "N_ALT=2", "N_ALT>=1", "GT=\"alt\"",
        "GT=\"ref\"", "GT=\"het\"", "GT=\"hom\"", "GT=\"mis\"", "GT=\"AA\"", "GT=\"RA\"", "GT=\"AR\"",
        "GT=\"RR\"", "GT=\"HOM\"", "GT=\"HET\"", "GT=\"A\"", "GT=\"R\"", "GT!=\"alt\"", "FMT/DP>8",
        "FMT/DP!=3", "FMT/DP<3", "FMT/AD>4", "FMT/AD[*:1]>2", "FMT/AD[*:2]!=0", "FORMAT/GQ>=20.5",
        "GT=\"het\" && FMT/DP>9", "GT=\"het\" & FMT/DP>9", "QUAL>30 || FMT/DP>8", "GT=\"alt\" | FMT/DP<3",
        "(QUAL>30 || INFO/DP<6) && GT=\"alt\"", "FILTER==\"PASS\" && FMT/AD[*:1]>=3"};
    for (const char *expression : expressions) {
        for (const char *option : {"-i", "-e"}) {
            const QString text = QString::fromUtf8(expression);
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(option, text)))
                << QStringList{option, text} << QByteArray() << perSample;
            QTest::newRow(qPrintable(QStringLiteral("%1 %2, files of several").arg(option, text)))
                << QStringList{option, text, "-S", "s.txt"} << pairs << QStringList{"A.vcf", "C.vcf"};
        }
    }
}

// The same file names, column lines and records as `bcftools +split` writes
// with the same options, from a VCF, a .vcf.gz and a BCF.
void TestSplitSelect::splitsAsBcftools()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, samplesFile);
    QFETCH(QStringList, names);

    QTemporaryDir dir;
    // Written for each row, empty where the arguments do not mention it; the file is used just
    // when -S s.txt is among them.
    writeFile(dir.filePath("s.txt"), samplesFile);
    writeFile(dir.filePath("in.vcf"), cohort);
    // Both forms are made by bcftools from the same text, and --no-version keeps it from adding
    // its own command lines to the header.
    QVERIFY(runProgram(BCFTOOLS, {"view", "--no-version", "-Oz", "-o", dir.filePath("in.vcf.gz"), dir.filePath("in.vcf")}));
    QVERIFY(runProgram(BCFTOOLS, {"view", "--no-version", "-Ob", "-o", dir.filePath("in.bcf"), dir.filePath("in.vcf")}));
    const QByteArray theirs = programOutput(BCFTOOLS, QStringList{"+split", "-o", "theirs"} + arguments + QStringList{"in.vcf"},
                                            dir.path());
    QVERIFY2(!theirs.startsWith("failed"), theirs.constData());
    const QMap<QByteArray, QByteArray> expected = readDirectory(dir.filePath("theirs"));
    QStringList expectedNames;
    for (const QByteArray &name : expected.keys())
        expectedNames.append(QString::fromUtf8(name));
    // Checks bcftools's file names against the table first. If it wrote nothing, comparing two
    // empty sets of files below would otherwise pass.
    QCOMPARE(expectedNames, names);
    for (const QString &kind : {QStringLiteral("in.vcf"), QStringLiteral("in.vcf.gz"), QStringLiteral("in.bcf")}) {
        // The three inputs write to the same directory, so it is emptied first; a file left by the
        // previous input could hide one that this run failed to write.
        removeDirectory(dir.filePath("out"));
        const CliRun run = runCli(dir.path(), QStringList{"-Ov", "-q"} + arguments + QStringList{kind});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.files.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(columnLineAndRecords(run.files.value(it.key())), columnLineAndRecords(it.value()));
    }
}

// The tests need no display, so a main function without a GUI application is enough. The class is
// declared in a source file, which is why the moc output is included after it.
QTEST_GUILESS_MAIN(TestSplitSelect)
#include "tst_splitselect.moc"
