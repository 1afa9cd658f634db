// BCF files (-O b, bN, u): each reads back with bcftools as the plain files
// of the same run do and as bcftools +split's or view -s's do, and each .csi
// is the one bcftools index makes; on every kind of input.

#include "inputkinds.h"
#include "memoryfilesystem.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Two contigs, one declared without a length; Number=R, G and A tags, a
// float, a string, a flag; missing values, subfields dropped at a sample's
// end, haploid and diploid calls in one line, phased calls, END=, a
// multiallelic site and one without ALT.
const QByteArray cohort =
    "##fileformat=VCFv4.2\n"
    "##FILTER=<ID=q10,Description=\"Quality below 10\">\n"
    "##contig=<ID=1,length=5000>\n"
    "##contig=<ID=2>\n"
    "##INFO=<ID=END,Number=1,Type=Integer,Description=\"End\">\n"
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Frequency\">\n"
    "##INFO=<ID=DB,Number=0,Type=Flag,Description=\"Known\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Allele depths\">\n"
    "##FORMAT=<ID=PL,Number=G,Type=Integer,Description=\"Likelihoods\">\n"
    "##FORMAT=<ID=GL,Number=G,Type=Float,Description=\"Log likelihoods\">\n"
    "##FORMAT=<ID=FT,Number=1,Type=String,Description=\"Filter\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\tD\n"
    "1\t100\trs1\tA\tG\t50\tPASS\tDP=40;AF=0.25;DB\tGT:DP:AD:PL\t0/1:12:6,6:30,0,40\t0/0:300:300,0:0,90,900"
    "\t./.:.:.:.\t1/1:7:0,7:200,21,0\n"
    "1\t150\trs2\tACG\tA,AT\t3.5\tq10\tAF=0.1,0.2\tGT:AD:GL\t1/2:1,2,3:-1.5,-0.25,-3,-2,-1,-0.5\t0|0:9,0,0\t1\t2/2\n"
    "1\t200\t.\tC\tT\t.\t.\tEND=260\tGT:FT\t0|1:PASS\t1|1:LowDP\t0/0\t.\n"
    "1\t300\tnoalt\tCCC\t.\t.\tPASS\t.\tGT:DP\t0/0:5\t0/0:6\t0/0:7\t0/0:70000\n"
    "1\t4000\tfar\tT\tTA\t99\tPASS\tDP=1\tGT:DP\t0/1:1\t0/0:2\t0/0:3\t1/1:4\n"
    "2\t10\ttwo\tG\tC\t10\tPASS\t.\tGT\t0/1\t0/0\t0/1\t0/0\n"
    "2\t20\ttwo2\tG\tC,T\t10\tPASS\t.\tGT:PL\t0/2:1,2,3,4,5,6\t./.:.\t1/2:6,5,4,3,2,1\t0/0:0,1,2,3,4,5\n";

// The cohort's header lines, and a line whose INFO tag they do not declare.
QByteArray cohortHeader()
{
    // The first "1\t100" in the cohort is the start of its first record, since the header lines
    // above it hold no such text. What is returned therefore ends in the column line's newline,
    // and a record can be appended directly.
    return cohort.left(cohort.indexOf("1\t100"));
}
// The line is well formed except for XX: contig 2 is declared and there is one haploid call for
// each of the samples A to D. The refusal can thus only come from the tag, and messages name it as
// 2:9.
const QByteArray undeclaredInfoLine = "2\t9\t.\tA\tG\t.\t.\tXX=1\tGT\t0\t1\t0\t1\n";

// What bcftools view gives of a file, its lines from the column line on.
QByteArray bcftoolsBody(const QString &directory, const QStringList &arguments)
{
    // A failed run's text begins with "failed", not "##", so it passes the filter below and
    // callers can still test for it with startsWith.
    const QByteArray out = programOutput(BCFTOOLS, QStringList{"view", "--no-version"} + arguments, directory);
    QByteArrayList body;
    for (const QByteArray &line : out.split('\n')) {
        if (!line.startsWith("##"))
            body.append(line);
    }
    // The split leaves an empty last element after the final newline, and joining puts that
    // newline back. stopLeavesWholeRecords relies on it when it checks that the text ends in one.
    return body.join('\n');
}

// Runs ostrel-split on kind into directory/into; the failure's text when it fails.
QByteArray split(const QString &directory, const InputKind &kind, const QString &into, const QStringList &options)
{
    // The tests use the same folder names again and again. Without this, files of an earlier row
    // would be counted and compared as if this run had written them.
    QDir(directory + '/' + into).removeRecursively();
    const QByteArray out = splitOutputOn(directory, kind, QStringList{"-q", "-o", into} + options);
    // A successful run's own output is dropped, so that callers can compare with an empty
    // QByteArray and see the program's text in the test log when it fails.
    return out.startsWith("failed") ? out : QByteArray();
}

// Plain files only, sorted by name. An empty suffix makes the pattern "*", which lists the whole
// folder; the oracle lookup uses that because its files may end in .vcf or .bcf.
QStringList filesEndingIn(const QString &directory, const QString &suffix)
{
    return QDir(directory).entryList({"*" + suffix}, QDir::Files, QDir::Name);
}

// htslib's refusal of a line: why, its CHROM and POS, and the input it is in
// when there are several.
Failure bcfRefusal(BcfProblem problem, const QByteArray &chrom, qint64 pos, const QByteArray &input = QByteArray())
{
    // The fields set here are the ones failsWithoutLeavingFiles compares one by one. The path
    // stays empty for a run with a single input, where the failure is expected to name none.
    Failure failure;
    failure.kind = Failure::Kind::BcfRefused;
    failure.code = problem;
    failure.subject = chrom;
    failure.count = pos;
    failure.path = input;
    return failure;
}

} // namespace

// Qt Test calls initTestCase once before the others and fills each test's rows from the slot of
// the same name ending in _data. The first and the naming tests run the program on real files; the
// byte and failure tests run the engine on a MemoryFileSystem; the stop test runs the engine in
// memory and then has bcftools read its files from disk.
class TestBcfOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsBackAsPlainAndBcftools_data();
    void readsBackAsPlainAndBcftools();
    void sameBytesInAnyPassesAndThreads_data();
    void sameBytesInAnyPassesAndThreads();
    void failsWithoutLeavingFiles_data();
    void failsWithoutLeavingFiles();
    void namesTheInputOfARefusedLine_data();
    void namesTheInputOfARefusedLine();
    void stopLeavesWholeRecords_data();
    void stopLeavesWholeRecords();

private:
    // Shared by the tests, which run one after another: initTestCase puts the inputs here, and the
    // tests add and clear output folders beside them. It is removed with the object.
    QTemporaryDir dir;
};

void TestBcfOutput::initTestCase()
{
    QVERIFY(dir.isValid());
    // An empty result means that each kind of input could be made, which the rows below need, as
    // they pick kinds by number.
    QCOMPARE(writeInputKinds(dir.path(), cohort), QByteArray());
    // B is in both groups and renamed to bee, A and D are in one group each, and C is in none. One
    // sample going to two files and one going nowhere are both covered.
    writeFile(dir.filePath("groups.txt"), "A\t-\tfirst\nB\tbee\tfirst,second\nD\t-\tsecond\n");
    // Two files: one of two samples given in the opposite of their input order, so a writer that
    // kept the cohort's order would differ from bcftools, and one of B alone.
    writeFile(dir.filePath("sets.txt"), "C,A\nB\n");
    // The cohort with a line whose INFO tag no header line declares: htslib
    // writes no BCF file of it, so of its kinds only the BCF ones fail.
    QVERIFY(QDir(dir.path()).mkpath("refused"));
    writeInputKinds(dir.filePath("refused"), cohortHeader() + undeclaredInfoLine);
    // The result of the call above cannot be checked, because the BCF kinds are bound to fail. The
    // two indexes are looked for instead, since without them the indexed rows of
    // namesTheInputOfARefusedLine would have nothing to read through.
    for (const char *indexed : {"refused/tbi.vcf.gz.tbi", "refused/csi.vcf.gz.csi"})
        QVERIFY2(QFileInfo::exists(dir.filePath(indexed)), indexed);
}

void TestBcfOutput::readsBackAsPlainAndBcftools_data()
{
    // A position in inputKinds(), so the fixed numbers in the rows below depend on the order of
    // that list: change it and a row such as "-k, pipe" would no longer test what its name says.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("options");  // ours and bcftools' alike
    QTest::addColumn<QStringList>("format");   // ours: -O b, bN or u
    // How bcftools makes the files to compare with: +split's options (its
    // -O first), or view's, run for each sample.
    QTest::addColumn<QStringList>("splitOracle");
    QTest::addColumn<QStringList>("viewOracle");

    const QStringList none;
    const QStringList bcf{"-O", "b"};
    // With both oracles empty, each sample's file is compared with bcftools view --no-update -s of
    // that sample. Each kind of input gets such a row; the option rows after it mostly use kind 0.
    for (int kind = 0; kind < int(inputKinds().size()); ++kind)
        QTest::newRow(qPrintable(QString("per sample, ") + inputKinds()[kind].name)) << kind << none << bcf << none << none;
    QTest::newRow("-O b0") << 0 << none << QStringList{"-O", "b0"} << none << none;
    QTest::newRow("-O b9, .csi asked") << 0 << QStringList{"--index", "csi"} << QStringList{"-O", "b9"} << none
                                       << none;
    QTest::newRow("-O u, no index") << 0 << none << QStringList{"-O", "u"} << none << none;
    QTest::newRow("--no-index") << 0 << QStringList{"--no-index"} << bcf << none << none;
    QTest::newRow("groups") << 0 << QStringList{"-G", "groups.txt"} << bcf << QStringList{"-Ob", "-G", "groups.txt"} << none;
    QTest::newRow("groups, BCF + .csi") << 6 << QStringList{"-G", "groups.txt"} << bcf
                                        << QStringList{"-Ob", "-G", "groups.txt"} << none;
    QTest::newRow("sets") << 0 << QStringList{"-S", "sets.txt"} << bcf << QStringList{"-Ob", "-S", "sets.txt"} << none;
    // bcftools 1.16's +split -k -Ob writes INFO ids its header lacks: its
    // plain files are the oracle there.
    QTest::newRow("-k") << 0 << QStringList{"-k", "INFO/AF,FMT/GT,FMT/PL"} << bcf
                        << QStringList{"-Ov", "-k", "INFO/AF,FMT/GT,FMT/PL"} << none;
    QTest::newRow("-k, pipe") << 7 << QStringList{"-k", "INFO/AF,FMT/AD"} << bcf
                              << QStringList{"-Ov", "-k", "INFO/AF,FMT/AD"} << none;
    QTest::newRow("--alt-only") << 0 << QStringList{"--alt-only"} << bcf << none << QStringList{"-c", "1"};
    QTest::newRow("--alt-only, BGZF") << 2 << QStringList{"--alt-only"} << bcf << none << QStringList{"-c", "1"};
    // Of the cohort's lines these regions take 1:150 and 1:200. 2:15 lies between the lines at
    // 2:10 and 2:20, so one of the regions finds nothing.
    QTest::newRow("regions") << 3 << QStringList{"-r", "1:140-210,2:15"} << bcf << QStringList{"-Ob", "-r", "1:140-210,2:15"}
                             << none;
    // The line at 1:200 belongs to this region although it starts before 250, because its END is
    // 260. The lines at 300 and 4000 follow; 4000 tests that the region's end is included.
    QTest::newRow("regions, BCF + .csi") << 6 << QStringList{"-r", "1:250-4000"} << bcf
                                         << QStringList{"-Ob", "-r", "1:250-4000"} << none;
    // The leading ^ excludes: the lines at 1:100, 1:150 and 1:200 go, and those at 1:300, 1:4000,
    // 2:10 and 2:20 stay.
    QTest::newRow("targets") << 1 << QStringList{"-t", "^1:100-200"} << bcf << none
                             << QStringList{"-t", "^1:100-200"};
    // Lines rewritten per file: -a as bcftools view -a --no-update writes them.
    QTest::newRow("-a") << 0 << QStringList{"-a"} << bcf << none << QStringList{"-a"};
    QTest::newRow("-a, BCF + .csi") << 6 << QStringList{"-a"} << bcf << none << QStringList{"-a"};
    QTest::newRow("-i") << 5 << QStringList{"-i", "FMT/DP>10"} << bcf << QStringList{"-Ob", "-i", "FMT/DP>10"} << none;
    QTest::newRow("one thread") << 0 << QStringList{"-@", "1"} << bcf << none << none;
    QTest::newRow("three threads") << 0 << QStringList{"-@", "3"} << bcf << none << none;
}

void TestBcfOutput::readsBackAsPlainAndBcftools()
{
    QFETCH(int, kind);
    QFETCH(QStringList, options);
    QFETCH(QStringList, format);
    QFETCH(QStringList, splitOracle);
    QFETCH(QStringList, viewOracle);
    const QString root = dir.path();
    // The same request is run twice, as BCF and as plain VCF. The plain files are the first thing
    // the BCF ones are compared with, so a difference there points at the BCF writing and not at
    // the choice of lines or samples.
    QCOMPARE(split(root, inputKinds()[kind], "bcf", format + options), QByteArray());
    QCOMPARE(split(root, inputKinds()[kind], "vcf", QStringList{"-O", "v"} + options), QByteArray());
    // An index is expected unless the row asks for -O u or --no-index. The file counts below and
    // the comparison of the .csi files depend on this.
    const bool indexed = format.last() != "u" && !options.contains("--no-index");

    // bcftools reads an indexed input through its index, as -r needs.
    const QString oracleInput = options.contains("-r") ? "tbi.vcf.gz" : "cohort.vcf";
    if (!splitOracle.isEmpty()) {
        QDir(root + "/oracle").removeRecursively();
        QCOMPARE(programOutput(BCFTOOLS, QStringList{"+split", "-o", "oracle"} + splitOracle + QStringList{oracleInput},
                               root),
                 QByteArray());
        // The loop below starts from our files and looks up the matching one of bcftools, so it
        // would not notice a file that we failed to write. Equal counts close that gap.
        QCOMPARE(filesEndingIn(root + "/bcf", ".bcf").size(), QDir(root + "/oracle").entryList(QDir::Files).size());
    }

    const QStringList files = filesEndingIn(root + "/bcf", ".bcf");
    QVERIFY(!files.isEmpty());
    QCOMPARE(files.size(), filesEndingIn(root + "/vcf", ".vcf").size());
    QCOMPARE(filesEndingIn(root + "/bcf", ".csi").size(), indexed ? files.size() : 0);
    // The folder holds the BCF files and their indexes and nothing else, such as a leftover
    // temporary file.
    QCOMPARE(QDir(root + "/bcf").entryList(QDir::Files).size(), files.size() * (indexed ? 2 : 1));
    for (const QString &file : files) {
        // Without ".bcf" this is the sample's name or the group's, by which the plain file and the
        // oracle's are found.
        const QString stem = file.chopped(4);
        const QByteArray ours = bcftoolsBody(root, {"bcf/" + file});
        QVERIFY2(!ours.startsWith("failed"), ours.constData());
        QCOMPARE(ours, bcftoolsBody(root, {"vcf/" + stem + ".vcf"}));
        // Groups and sets need +split, as a file's stem is no single sample there. Otherwise the
        // stem is the sample's name and view -s makes the same file; --no-update keeps bcftools
        // from recomputing INFO/AC and INFO/AN for the subset.
        if (!splitOracle.isEmpty()) {
            // The name is escaped and must be followed by a dot, so that one stem cannot match a
            // longer name that begins with it. When nothing matches, value(0) is an empty string,
            // bcftools is given the folder itself, and the comparison fails.
            const QString theirs = filesEndingIn(root + "/oracle", "").filter(QRegularExpression("^" + QRegularExpression::escape(stem) + "\\.")).value(0);
            QCOMPARE(ours, bcftoolsBody(root, {"oracle/" + theirs}));
        }
        else
            QCOMPARE(ours, bcftoolsBody(root, QStringList{"--no-update", "-s", stem} + viewOracle + QStringList{oracleInput}));
        if (!indexed)
            continue;
        // The index bcftools makes of the same bytes, and records found through ours.
        QFile::remove(root + "/copy.bcf");
        // QFile::copy does not overwrite a file, and bcftools index without -f can stop at an
        // index that is already there, so both leftovers of the previous file have to go first.
        QFile::remove(root + "/copy.bcf.csi");
        QVERIFY(QFile::copy(root + "/bcf/" + file, root + "/copy.bcf"));
        QCOMPARE(programOutput(BCFTOOLS, {"index", "copy.bcf"}, root), QByteArray());
        QFile ourIndex(root + "/bcf/" + file + ".csi");
        QFile theirIndex(root + "/copy.bcf.csi");
        QVERIFY(ourIndex.open(QIODevice::ReadOnly) && theirIndex.open(QIODevice::ReadOnly));
        // Equal byte for byte, not just in what the indexes find: the same BCF bytes must give the
        // same virtual offsets and the same compressed index.
        QCOMPARE(ourIndex.readAll(), theirIndex.readAll());
        // -r goes through our index while -t reads the file from its start, with --targets-overlap
        // 1 giving it the same rule of overlap. In the full cohort 1:255 finds the line at 200,
        // whose END is 260; "2" is a whole contig, and "1:3000-" has no end and reaches the line
        // at 4000.
        for (const QString region : {"1:120-210", "1:255", "2", "1:3000-"})
            QCOMPARE(bcftoolsBody(root, {"-r", region, "bcf/" + file}),
                     bcftoolsBody(root, {"-t", region, "--targets-overlap", "1", "bcf/" + file}));
    }
}

namespace {

// The cohort's header and `lines` lines of `samples` samples, some with an
// INFO long enough to pass a small buffer.
QByteArray widerCohort(int samples, int lines)
{
    // Only the ## lines are taken from the cohort, as the column line has to name s0, s1 and so on
    // instead of A to D.
    QByteArray vcf = cohort.left(cohort.indexOf("#CHROM")) + "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    for (int sample = 0; sample < samples; ++sample)
        vcf += "\ts" + QByteArray::number(sample);
    vcf += '\n';
    for (int line = 1; line <= lines; ++line) {
        // POS rises by 7 a line, so the lines are in order. Each 50th gets an AF of two values,
        // one for each ALT, the first being 400 digits long; 400 lines hold 8 such lines.
        vcf += "1\t" + QByteArray::number(line * 7) + "\t.\tA\tG,T\t.\tPASS\tDP=" + QByteArray::number(line)
            + (line % 50 == 0 ? ";AF=" + QByteArray(400, '1') + "," + QByteArray::number(line) : QByteArray())
            + "\tGT:DP:AD";
        for (int sample = 0; sample < samples; ++sample)
            vcf += "\t" + QByteArray::number((line + sample) % 3) + "/" + QByteArray::number(line % 2) + ":"
                + QByteArray::number(line * sample % 300) + ":" + QByteArray::number(sample) + ",1,"
                + QByteArray::number(line);
        vcf += '\n';
    }
    return vcf;
}

// The request of the in-memory tests. Without an index, the BCF files are the only output, so a
// test can compare the list of files as it stands.
SplitRequest bcfOutput()
{
    SplitRequest request;
    request.output.format = OutputFiles::Format::Bcf;
    request.output.index = OutputFiles::Index::None;
    return request;
}

} // namespace

void TestBcfOutput::sameBytesInAnyPassesAndThreads_data()
{
    // A 0 in openFiles leaves the files in one pass, and a 0 in bufferSize keeps the reference's
    // BGZF blocks, so that raw bytes can be compared.
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("openFiles");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<bool>("keepTags");

    QTest::newRow("three threads") << 3 << 0 << 0 << false << false;
    // The input has seven samples, so two files at a time take four passes (2 + 2 + 2 + 1), and
    // the three of the next row take three.
    QTest::newRow("a pass per two files") << 1 << 2 << 0 << false << false;
    QTest::newRow("passes, two threads") << 2 << 3 << 0 << false << false;
    QTest::newRow("records longer than the buffer") << 2 << 0 << 64 << false << false;
    QTest::newRow("groups, three threads, passes") << 3 << 1 << 0 << true << false;
    QTest::newRow("kept tags, three threads") << 3 << 0 << 0 << false << true;
}

// One thread writing every file in one pass is the reference.
void TestBcfOutput::sameBytesInAnyPassesAndThreads()
{
    QFETCH(int, threads);
    QFETCH(int, openFiles);
    QFETCH(int, bufferSize);
    QFETCH(bool, grouped);
    QFETCH(bool, keepTags);
    const QByteArray input = widerCohort(7, 400);
    SplitRequest request = bcfOutput();
    // Three files from four samples: x holds s1 and s0, y holds s1 and s5, z holds s5 and s6. Two
    // samples are in two files each, s1 and s0 are not in input order, and s2 to s4 are in no
    // file.
    if (grouped)
        request.samples =
            SampleGroups{{{"s1", "", {"x", "y"}}, {"s0", "", {"x"}}, {"s5", "", {"y", "z"}}, {"s6", "", {"z"}}}};
    // INFO/AF is on one line in 50 only, so the other lines have no INFO tag left to keep, and
    // both cases are written.
    if (keepTags) {
        request.rewrite.keepTags = true;
        QByteArray offending;
        QCOMPARE(KeptTags::parse("FMT/AD,INFO/AF", request.rewrite.keptTags, offending), KeepTagsFault::None);
    }
    MemoryFileSystem reference;
    SplitLimits one;
    one.threads = 1;
    // The reference run has to succeed before it is compared with; two runs failing alike would
    // otherwise pass as equal.
    const RunFacts referenceFacts = factsOf(runInMemory(reference, input, one, request));
    QCOMPARE(referenceFacts.status, SplitOutcome::Status::Done);

    MemoryFileSystem fileSystem;
    SplitLimits settings;
    settings.threads = threads;
    settings.maxOpenSamples = openFiles;
    settings.bufferSize = size_t(bufferSize);
    // Set for this run and not for the reference: the output must not depend on the chunk size
    // either.
    settings.chunkSize = 997;
    QCOMPARE(factsOf(runInMemory(fileSystem, input, settings, request)), referenceFacts);
    // Compared before the contents, because value() in the loop gives empty bytes for a file that
    // is absent, and files that only this run wrote would never be looked at.
    QCOMPARE(fileSystem.files.keys(), reference.files.keys());
    for (auto file = reference.files.cbegin(); file != reference.files.cend(); ++file) {
        if (file.key() == "/mem/in.vcf")
            continue;
        const QByteArray written = fileSystem.files.value(file.key());
        // Another buffer size cuts other BGZF blocks.
        QCOMPARE(bufferSize > 0 ? inflateBgzf(written) : written, bufferSize > 0 ? inflateBgzf(file.value()) : file.value());
        // Needed apart from the comparison: with bufferSize 0 that one looks at raw bytes and
        // never shows that they inflate.
        QVERIFY(!inflateBgzf(written).isNull());
    }
}

void TestBcfOutput::failsWithoutLeavingFiles_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("later");  // a second input read after it; empty: none
    // Three meanings: 0 or more is the room in bytes, -1 sets no limit, and anything lower is made
    // relative to the size of the finished files by the test.
    QTest::addColumn<qint64>("spaceLeft");
    QTest::addColumn<Failure>("failure");

    const QByteArray none;
    // Subject and count keep their defaults and are compared as such. The path is not compared for
    // a Write failure, so these rows do not fix which file hits the limit.
    Failure full;
    full.kind = Failure::Kind::Write;
    full.code = ENOSPC;
    const QByteArray wide = widerCohort(3, 3000);
    QTest::newRow("disk full in the headers") << wide << none << qint64(700) << full;
    QTest::newRow("disk full in the data") << wide << none << qint64(20000) << full;
    // Negative: short of what the files take by so many bytes.
    QTest::newRow("disk full at the end-of-file blocks") << widerCohort(3, 2) << none << qint64(-20) << full;
    const QByteArray head = cohortHeader();
    // The line at 1:5 is valid and comes first, so the refusal meets files that already have a
    // record on its way to them.
    QTest::newRow("a contig without ##contig")
        << head + "1\t5\t.\tA\tG\t.\t.\t.\tGT\t0\t1\t0\t1\n3\t5\t.\tA\tG\t.\t.\t.\tGT\t0\t1\t0\t1\n" << none
        << qint64(-1) << bcfRefusal(BcfContigUndeclared, "3", 5);
    const QByteArray undefinedInfo = head + undeclaredInfoLine;
    QTest::newRow("an undefined INFO tag")
        << undefinedInfo << none << qint64(-1)
        << bcfRefusal(BcfTagUndefined, "2", 9);
    const QByteArray undefinedFilter = head + "2\t9\t.\tA\tG\t.\tNOTDECL\t.\tGT\t0\t1\t0\t1\n";
    QTest::newRow("an undefined FILTER")
        << undefinedFilter << none << qint64(-1)
        << bcfRefusal(BcfTagUndefined, "2", 9);
    QTest::newRow("an undefined FORMAT tag")
        << head + "2\t9\t.\tA\tG\t.\t.\t.\tGT:YY\t0:1\t1:1\t0:1\t1:1\n" << none << qint64(-1)
        << bcfRefusal(BcfTagUndefined, "2", 9);
    QTest::newRow("a POS past 2^31 - 1")
        << head + "2\t2147483648\t.\tA\tG\t.\t.\t.\tGT\t0\t1\t0\t1\n" << none << qint64(-1)
        << bcfRefusal(BcfPositionTooLarge, "2", 2147483648);
    // Only sample B has the value. The files of A, C and D could be written, but the run must fail
    // as a whole and remove them too.
    QTest::newRow("a FORMAT Integer BCF reads as missing")
        << head + "2\t9\t.\tA\tG\t.\t.\t.\tGT:DP\t0:1\t1:-2147483648\t0:1\t1:1\n" << none << qint64(-1)
        << bcfRefusal(BcfIntegerOutOfRange, "2", 9);
    // With two inputs, the one the line is in: after lines of the other
    // were written, or before.
    QTest::newRow("an undefined INFO tag in the later input")
        << cohort << undefinedInfo << qint64(-1)
        << bcfRefusal(BcfTagUndefined, "2", 9, "/mem/later.vcf");
    QTest::newRow("an undefined FILTER in the first of two inputs")
        << undefinedFilter << cohort << qint64(-1)
        << bcfRefusal(BcfTagUndefined, "2", 9, "/mem/in.vcf");
    QTest::newRow("a contig without ##contig in the later input")
        << cohort << head + "3\t5\t.\tA\tG\t.\t.\t.\tGT\t0\t1\t0\t1\n" << qint64(-1)
        << bcfRefusal(BcfContigUndeclared, "3", 5, "/mem/later.vcf");
}

void TestBcfOutput::failsWithoutLeavingFiles()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, later);
    QFETCH(qint64, spaceLeft);
    QFETCH(Failure, failure);
    SplitLimits settings;
    settings.threads = 2;
    settings.chunkSize = 1024;
    SplitRequest request = bcfOutput();
    QByteArrayList inputs{"/mem/in.vcf"};
    if (!later.isEmpty()) {
        request.moreInputPaths = {"/mem/later.vcf"};
        inputs.append("/mem/later.vcf");
    }
    // Both the measuring run and the tested one need the second input, or the measured size would
    // belong to another run.
    const auto withLater = [&later](MemoryFileSystem &fileSystem) {
        if (!later.isEmpty())
            fileSystem.files.insert("/mem/later.vcf", later);
    };
    MemoryFileSystem fileSystem;
    // A first run without a limit measures the output, leaving out the inputs, which the run does
    // not write. Were the files 3000 bytes in all, -20 would become room for 2980. This relies on
    // two runs of one request writing the same number of bytes.
    if (spaceLeft < -1) {
        MemoryFileSystem whole;
        withLater(whole);
        QCOMPARE(runInMemory(whole, input, settings, request).outcome.status, SplitOutcome::Status::Done);
        qint64 size = 0;
        for (auto file = whole.files.cbegin(); file != whole.files.cend(); ++file)
            size += inputs.contains(file.key()) ? 0 : file.value().size();
        spaceLeft += size;
    }
    fileSystem.spaceLeft = spaceLeft;
    withLater(fileSystem);
    const Failure failed = runInMemory(fileSystem, input, settings, request).outcome.failure;
    QCOMPARE(failed.kind, failure.kind);
    QCOMPARE(failed.code, failure.code);
    QCOMPARE(failed.subject, failure.subject);
    QCOMPARE(failed.count, failure.count);
    // A refused line's input, when there are several.
    if (failure.kind == Failure::Kind::BcfRefused)
        QCOMPARE(failed.path, failure.path);
    // Only the inputs are left, listed in the order in which keys() gives them; a further input
    // would have to be put into the list in that order.
    QCOMPARE(fileSystem.files.keys(), inputs);
    // The output folder the run made is gone as well, and the check after it makes sure that the
    // failing run left no file open.
    QCOMPARE(fileSystem.directories.values(), QByteArrayList({"/mem"}));
    QCOMPARE(fileSystem.openCount(), 0);
}

void TestBcfOutput::namesTheInputOfARefusedLine_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("refusedOfKind");  // the line in the input of that kind, or in a plain one after it

    for (int kind = 0; kind < int(inputKinds().size()); ++kind) {
        const InputKind &each = inputKinds()[kind];
        QTest::addRow("%s, then a plain file with the line", each.name) << kind << false;
        // htslib writes no BCF file with such a line.
        if (!QByteArray(each.file).endsWith(".bcf"))
            QTest::addRow("a plain file, then %s with the line", each.name) << kind << true;
    }
}

// Through each kind's own reader, and an index where there is one: the
// message names the input that holds the line.
void TestBcfOutput::namesTheInputOfARefusedLine()
{
    QFETCH(int, kind);
    QFETCH(bool, refusedOfKind);
    const InputKind &given = inputKinds()[kind];

    // A pipe is given to the program as "-" and its contents come from stdinFile. Other kinds are
    // named by path, under refused/ when theirs is the input with the undeclared tag.
    const QString ofKind = given.pipe ? QStringLiteral("-")
                                      : (refusedOfKind ? QStringLiteral("refused/") : QString()) + given.file;
    const QStringList inputs = refusedOfKind ? QStringList{"cohort.vcf", ofKind} : QStringList{ofKind, "refused/cohort.vcf"};
    const QString stdinFile = !given.pipe ? QString() : dir.filePath(refusedOfKind ? "refused/cohort.vcf" : "cohort.vcf");
    // The message must name the input as it was given on the command line, except that "-" appears
    // as /dev/stdin.
    const QString named = !refusedOfKind ? QStringLiteral("refused/cohort.vcf")
                                         : given.pipe ? QStringLiteral("/dev/stdin") : ofKind;
    QDir(dir.filePath("out")).removeRecursively();
    // Naming both contigs as regions sends indexed kinds through their index and still reads the
    // whole file. With contig 1 alone the line at 2:9 would not be reached and nothing would be
    // refused.
    const QByteArray out = programOutput(OSTREL_SPLIT, QStringList{"-q", "-O", "b", "-r", "1,2", "-o", "out"} + inputs,
                                         dir.path(), stdinFile);
    QCOMPARE(out, "failed: Unable to write BCF: the line at 2:9 in " + named.toUtf8()
                      + " has a FILTER, INFO or FORMAT tag without a header line\n");
    QVERIFY(!QFileInfo::exists(dir.filePath("out")));
}

void TestBcfOutput::stopLeavesWholeRecords_data()
{
    // Counted from 1 over the whole run, across passes. Later checks say yes as well.
    QTest::addColumn<int>("stopAt");  // the stop check that says yes
    QTest::addColumn<int>("openFiles");
    QTest::addColumn<QList<qint64>>("atStop");  // files complete, partial (and their lines), empty

    // The counts fit one check before each line, with 400 lines a pass: yes at check 150 leaves
    // 149 lines written, and at 550 it leaves 400 in the first pass and 149 in the second.
    // Complete, partial and empty files add up to the seven samples, as in 3 + 3 + 1 of the last
    // row.
    QTest::newRow("in the one pass") << 150 << 0 << QList<qint64>{0, 7, 149, 0};
    QTest::newRow("in the first of three passes") << 300 << 3 << QList<qint64>{0, 3, 299, 4};
    QTest::newRow("in the second of three passes") << 550 << 3 << QList<qint64>{3, 3, 149, 1};
}

// Each file bcftools reads whole, holding the first lines of the plain file
// of an unstopped run.
void TestBcfOutput::stopLeavesWholeRecords()
{
    QFETCH(int, stopAt);
    QFETCH(int, openFiles);
    QFETCH(QList<qint64>, atStop);
    const QByteArray input = widerCohort(7, 400);
    MemoryFileSystem fileSystem;
    fileSystem.files.insert("/mem/in.vcf", input);
    // The limits hold only pointers to this and to the file system, so both are declared before
    // the run and must outlive it.
    NoIndexFileWriter noIndex;
    SplitLimits limits;
    limits.fileSystem = &fileSystem;
    limits.indexFileWriter = &noIndex;
    limits.threads = 2;
    limits.maxOpenSamples = openFiles;
    limits.chunkSize = 1024;
    int asked = 0;
    RunObserver observer;
    // Using >= and not == keeps the answer at yes, so a run that asks again while it is stopping
    // is not told to go on.
    observer.onStopRequest = [&asked, stopAt] { return ++asked >= stopAt; };
    const SplitRequest request = bcfOutput();
    const SplitOutcome outcome = runSplit("/mem/in.vcf", QByteArray(), observer, request, limits);
    QCOMPARE(int(outcome.status), int(SplitOutcome::Status::Stopped));
    const FilesAtStop &left = outcome.atStop;
    QCOMPARE(QList<qint64>({left.complete, left.partial, left.partialLines, left.empty}), atStop);
    // Files without index, as asked: no index was cut short.
    QVERIFY(outcome.notIndexed.kind != SplitOutcome::NotIndexed::Kind::Stopped);

    const QString root = dir.path();
    // The in-memory input is written to disk too, because the unstopped run is made by the program
    // itself and needs a real file.
    writeFile(root + "/stopped.vcf", input);
    QDir(root + "/whole").removeRecursively();
    QVERIFY(!programOutput(OSTREL_SPLIT, {"-q", "-O", "v", "-o", "whole", "stopped.vcf"}, root).startsWith("failed"));
    const FileContents files = fileSystem.filesIn("/mem/in.vcf_samples");
    // Samples whose pass never began have a file too. It holds no records but has its header, so
    // bcftools must be able to read it like the others.
    QCOMPARE(files.size(), 7);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        writeFile(root + "/stopped.bcf", file.value());
        const QByteArray stopped = bcftoolsBody(root, {"stopped.bcf"});
        QVERIFY2(!stopped.startsWith("failed"), stopped.constData());
        // The name without ".bcf" is the sample's, so s0.bcf is compared with whole/s0.vcf.
        const QByteArray whole = bcftoolsBody(root, {"whole/" + QString::fromUtf8(file.key()).chopped(4) + ".vcf"});
        // Being a prefix covers the order and content of the lines but would also accept a last
        // line cut short, hence the check for a final newline after it.
        QVERIFY(whole.startsWith(stopped));
        QVERIFY(stopped.endsWith('\n'));
    }
}

QTEST_GUILESS_MAIN(TestBcfOutput)
#include "tst_bcfoutput.moc"
