// Group files (-G): which files a groups file makes, which samples and lines
// each holds, its refusals, and how it goes with --alt-only, regions, -k,
// compressed output and its index, passes, a stop and a write error. BCF
// input, which every option reads as VCF.

#include "memoryfilesystem.h"
#include "sampleplan.h"
#include "split.h"
#include "splittesting.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Samples A to D; IDs a to f name the lines. Line c's FORMAT does not start
// with GT; line f has fields for A and B only.
const QByteArray header = "##fileformat=VCFv4.2\n"
                          "##contig=<ID=1,length=1000>\n##contig=<ID=2,length=1000>\n"
                          "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
                          "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                          "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n";
// No tab or line end closes it, so each user adds its own sample names and newline.
const QByteArray columnLine = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
const QByteArray input = header + columnLine
    + "\tA\tB\tC\tD\n"
      "1\t100\ta\tA\tG\t.\tPASS\tDP=1\tGT:DP\t0/0:1\t0|1:2\t1/1:3\t0/0:4\n"
      "1\t200\tb\tA\tG\t.\tPASS\tDP=2\tGT\t.\t./.\t0/0\t0/2\n"
      "1\t300\tc\tA\tG\t.\tPASS\t.\tDP:GT\t5:0/1\t6:0/0\t7:0/0\t8:0/0\n"
      "2\t50\td\tA\tG\t.\tPASS\tDP=4\tGT\t0/0\t0/0\t0/0\t1/0\n"
      "2\t150\te\tA\tG\t.\tPASS\t.\tGT\t0|0\t1|0\t./.\t0|0\n"
      "2\t160\tf\tA\tG\t.\tPASS\t.\tGT\t0/1\t0/1\n";

// A row gives the sample, its new name ("-" keeps the old one) and a comma-separated list of
// files. The text mixes tabs with runs of spaces and holds a comment and a blank line, so parsing
// it covers those forms too. A is in two files, and C is renamed only in g1.
const QByteArray groups = "# groups\n"
                          "A\t-\tg1,g2\n"
                          "C\tcee\tg1\n"
                          "B  -   g2\n"
                          "\n"
                          "D\t-\tg3\n";

// What a group file holds, by hand: the header, the column line with the
// names, and the listed lines with the fields of the listed columns (counted
// from 0 after FORMAT).
QByteArray groupFile(const QByteArray &names, const QList<int> &columns, const QByteArray &ids)
{
    // With empty ids the result stops after this line, which is how a file that got no data lines
    // is described.
    QByteArray file = header + columnLine + '\t' + names + '\n';
    for (const QByteArray &line : input.split('\n')) {
        const QByteArrayList fields = line.split('\t');
        // The input ends in a newline, so the last piece of the split is empty; it must be turned
        // away before fields.at(2), which would be out of range.
        if (line.startsWith('#') || line.isEmpty() || !ids.split(',').contains(fields.at(2)))
            continue;
        // The nine fixed columns, CHROM to FORMAT, come first, so sample column 3 (D) is field 12.
        // Line f has only 11 fields: listing it together with C or D would read past its end.
        QByteArrayList kept = fields.mid(0, 9);
        for (const int column : columns)
            kept.append(fields.at(9 + column));
        file += kept.join('\t') + '\n';
    }
    return file;
}

// Turns compressed results into the form of the expected map: the ".gz" goes from the name and the
// content is inflated. It takes every entry for a BGZF file, so index files must not be among
// them.
QMap<QByteArray, QByteArray> inflated(const QMap<QByteArray, QByteArray> &files)
{
    QMap<QByteArray, QByteArray> plain;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        plain.insert(it.key().chopped(3), inflateBgzf(it.value()));
    return plain;
}

SplitRequest grouped(const QByteArray &text)
{
    SplitRequest request;
    request.samples = SampleGroups{parseGroupsFile(text)};
    return request;
}

// Gives standard output, or "failed: " and standard error, so one comparison checks both success
// and output. Comparing with an empty array means that the tool succeeded and printed nothing. An
// empty directory leaves the tool in the test's own working directory.
QByteArray run(const QString &program, const QStringList &arguments, const QString &directory = QString())
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    // A tool that does not start, or takes over a minute, fails the first test; the exit code
    // means something only after a normal exit, so it is looked at last.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError();
    return process.readAllStandardOutput();
}

struct CliRun
{
    // Stays at -1 when the program does not start, hangs or crashes, so such a run matches neither
    // 0 nor 1. The error text stays empty then, so an empty text alone does not prove success.
    int exitCode = -1;
    QByteArray err;
};

CliRun runCli(const QString &directory, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(QStringLiteral(OSTREL_SPLIT), arguments);
    CliRun result;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
        result.err = process.readAllStandardError();
    }
    return result;
}

} // namespace

// Checks splitting by a groups file at two levels. The tests up to the write error run the engine
// on a MemoryFileSystem, where limits, stops and a full disk can be set exactly and leftovers
// counted. The last three run the built program in a temporary directory, with bgzip, tabix and
// bcftools making the inputs or reading the results. Expected group files come from groupFile(),
// which cuts them out of the shared input without using the engine, or are written out as text.
class TestSplitGroups : public QObject
{
    Q_OBJECT

private slots:
    void writesGroupFiles_data();
    void writesGroupFiles();
    void refusesGroups_data();
    void refusesGroups();
    void stopsWithCompleteGroupFiles_data();
    void stopsWithCompleteGroupFiles();
    void failsWriteWithoutLeavingFiles();
    void indexesCompressedGroupFiles();
    void readsBcfAsItsVcf_data();
    void readsBcfAsItsVcf();
    void failsOnTruncatedBcf();
};

void TestSplitGroups::writesGroupFiles_data()
{
    QTest::addColumn<QByteArray>("groupsText");
    // With --alt-only, line a goes to g1 for C's 1/1 and to g2 for B's 0|1, but not to g3, as D is
    // 0/0. Line c is expected in all three files, although D is 0/0 there too: its FORMAT does not
    // start with GT.
    QTest::addColumn<bool>("altOnly");
    QTest::addColumn<QByteArray>("regions");  // "CHR:FROM-TO"; empty: none
    QTest::addColumn<QByteArrayList>("files");  // "name=names|columns|ids"

    // Line f is missing from g1 and g3, since it has no field for C or D; g2 needs only A and B
    // and keeps it.
    QTest::newRow("files by name, renamed, in input order, a sample in two")
        << groups << false << QByteArray()
        << QByteArrayList{"g1.vcf=A\tcee|0,2|a,b,c,d,e", "g2.vcf=A\tB|0,1|a,b,c,d,e,f", "g3.vcf=D|3|a,b,c,d,e"};
    // D is listed first, yet the columns follow the input: bee (column 1), then D (column 3).
    QTest::newRow("listed out of input order") << QByteArray("D\t-\tx\nB\tbee\tx\n") << false << QByteArray()
                                               << QByteArrayList{"x.vcf=bee\tD|1,3|a,b,c,d,e"};
    // A line goes to a file when any of its samples has an ALT allele.
    QTest::newRow("--alt-only") << groups << true << QByteArray()
                                << QByteArrayList{"g1.vcf=A\tcee|0,2|a,c", "g2.vcf=A\tB|0,1|a,c,e,f",
                                                  "g3.vcf=D|3|b,c,d"};
    // Both ends count: line c at 300 is in, line a at 100 is out.
    QTest::newRow("regions") << groups << false << QByteArray("1:150-300")
                             << QByteArrayList{"g1.vcf=A\tcee|0,2|b,c", "g2.vcf=A\tB|0,1|b,c",
                                               "g3.vcf=D|3|b,c"};
    // A contig without a range means all of it. No line there has an ALT allele in A or C apart
    // from f, which lacks C, so g1 is still made, with its header only.
    QTest::newRow("regions and --alt-only") << groups << true << QByteArray("2")
                                            << QByteArrayList{"g1.vcf=A\tcee|0,2|", "g2.vcf=A\tB|0,1|e,f",
                                                              "g3.vcf=D|3|d"};
    // A slash becomes an underscore and a leading dot gets one before it, so "../x" gives "_.._x"
    // and the file stays inside the output directory.
    QTest::newRow("file names cleaned") << QByteArray("A new ../x\nB\t-\t.hidden\n") << false << QByteArray()
                                        << QByteArrayList{"_.._x.vcf=new|0|a,b,c,d,e,f",
                                                          "_.hidden.vcf=B|1|a,b,c,d,e,f"};
    // The literal is in two parts because B is a hex digit and would otherwise be read as part of
    // the escape before it. Were the mark kept, it would become part of the sample name, and B
    // would not be found.
    QTest::newRow("a byte-order mark before the first line")
        << QByteArray("\xEF\xBB\xBF" "B\t-\tx\n") << false << QByteArray() << QByteArrayList{"x.vcf=B|1|a,b,c,d,e,f"};
}

// In one pass and in passes of one and two files, with tiny reads, plain and
// compressed.
void TestSplitGroups::writesGroupFiles()
{
    QFETCH(QByteArray, groupsText);
    QFETCH(bool, altOnly);
    QFETCH(QByteArray, regions);
    QFETCH(QByteArrayList, files);

    QMap<QByteArray, QByteArray> expected;
    for (const QByteArray &file : files) {
        const QByteArray name = file.left(file.indexOf('='));
        const QByteArrayList parts = file.mid(name.size() + 1).split('|');
        QList<int> columns;
        for (const QByteArray &column : parts.at(1).split(','))
            columns.append(column.toInt());
        expected.insert(name, groupFile(parts.at(0), columns, parts.at(2)));
    }
    SplitRequest request = grouped(groupsText);
    request.lines.altOnly = altOnly;
    if (!regions.isEmpty()) {
        request.lines.selectRegions = true;
        request.lines.regions = {{regions.split(':').at(0),
                            regions.contains(':') ? regions.split(':').at(1).split('-').at(0).toLongLong() : 1,
                            regions.contains(':') ? regions.split('-').at(1).toLongLong() : Region::contigEnd}};
    }
    for (const int maxOpen : {0, 1, 2}) {
        for (const bool compressed : {false, true}) {
            const QString context = QStringLiteral("files open %1, compressed %2").arg(maxOpen).arg(compressed);
            SplitLimits settings;
            settings.maxOpenSamples = maxOpen;
            settings.chunkSize = maxOpen == 1 ? 7 : 0;
            request.output.format = compressed ? OutputFiles::Format::Compressed : OutputFiles::Format::Plain;
            request.output.index = OutputFiles::Index::None;
            MemoryFileSystem fileSystem;
            const SplitOutcome outcome = runInMemory(fileSystem, input, settings, request).outcome;
            QVERIFY2(outcome.status == SplitOutcome::Status::Done,
                     qPrintable(context + ": failure " + QString::number(int(outcome.failure.kind))));
            const auto written = fileSystem.filesIn("/mem/in.vcf_samples");
            QVERIFY2((compressed ? inflated(written) : written) == expected, qPrintable(context));
        }
    }
}

void TestSplitGroups::refusesGroups_data()
{
    QTest::addColumn<QByteArray>("groupsText");
    QTest::addColumn<Failure::Kind>("failure");
    QTest::addColumn<QByteArray>("subject");  // the sample or name refused
    QTest::addColumn<QByteArray>("file");     // the groups' file it was refused for

    using Kind = Failure::Kind;
    QTest::newRow("unknown sample") << QByteArray("A\t-\tg1\nZ\t-\tg1\n") << Kind::SampleNotFound << QByteArray("Z")
                                    << QByteArray();
    QTest::newRow("listed twice for one file") << QByteArray("A\t-\tg1\nB\t-\tg2\nA\t-\tg2,g1\n")
                                               << Kind::SampleListedTwice << QByteArray("A") << QByteArray("g1");
    QTest::newRow("two names in one file") << QByteArray("A\t-\tg1\nA\tx\tg1\n") << Kind::SampleRenamedTwice
                                           << QByteArray("A") << QByteArray("g1");
    QTest::newRow("renamed alike twice") << QByteArray("A\tx\tg1\nA x g1\n") << Kind::SampleListedTwice
                                         << QByteArray("A") << QByteArray("g1");
    QTest::newRow("empty file name in a list") << QByteArray("A\t-\tg1,,g2\n") << Kind::EmptyGroupFileName
                                               << QByteArray("A") << QByteArray();
    QTest::newRow("no file column") << QByteArray("A\t-\tg1\nB -\n") << Kind::EmptyGroupFileName << QByteArray("B")
                                    << QByteArray();
    QTest::newRow("two files, one cleaned name") << QByteArray("A\t-\ta/b\nB\t-\ta_b\n") << Kind::NameUsedTwice
                                                 << QByteArray("a_b") << QByteArray();
    QTest::newRow("a new name another member's") << QByteArray("A\tB\tg1\nB\t-\tg1\n") << Kind::ColumnNameTwice
                                                 << QByteArray("B") << QByteArray("g1");
    QTest::newRow("one new name for two samples") << QByteArray("A\tx\tg1,g2\nC\tx\tg2\n") << Kind::ColumnNameTwice
                                                  << QByteArray("x") << QByteArray("g2");
    QTest::newRow("empty") << QByteArray() << Kind::NoSamplesChosen << QByteArray() << QByteArray();
    QTest::newRow("only comments and blank lines") << QByteArray("# none yet\n\n#A\t-\tg1\n") << Kind::NoSamplesChosen
                                                   << QByteArray() << QByteArray();
}

// One line, before anything is created.
void TestSplitGroups::refusesGroups()
{
    QFETCH(QByteArray, groupsText);
    QFETCH(Failure::Kind, failure);
    QFETCH(QByteArray, subject);
    QFETCH(QByteArray, file);

    MemoryFileSystem fileSystem;
    const RunRecord run = runInMemory(fileSystem, input, SplitLimits(), grouped(groupsText));
    QCOMPARE(factsOf(run), failedFacts(failure));
    QCOMPARE(run.outcome.failure.subject, subject);
    QCOMPARE(run.outcome.failure.path, file);
    QCOMPARE(run.outcome.failure.nearest, QList<QByteArray>());
    QCOMPARE(fileSystem.files.keys(), QByteArrayList({"/mem/in.vcf"}));
    QCOMPARE(fileSystem.directories.values(), QByteArrayList({"/mem"}));
}

void TestSplitGroups::stopsWithCompleteGroupFiles_data()
{
    QTest::addColumn<int>("maxOpen");
    QTest::addColumn<int>("partialFiles");
    QTest::addColumn<int>("emptyFiles");

    // The limit counts files, however many samples they hold.
    QTest::newRow("one pass for three files of four samples") << 3 << 3 << 0;
    // The stop falls in the first pass, so g1 has some lines while g2 and g3 have only their
    // headers and count as empty.
    QTest::newRow("passes of one file") << 1 << 1 << 2;
}

void TestSplitGroups::stopsWithCompleteGroupFiles()
{
    QFETCH(int, maxOpen);
    QFETCH(int, partialFiles);
    QFETCH(int, emptyFiles);

    MemoryFileSystem fileSystem;
    fileSystem.files.insert("/mem/in.vcf", input);
    int checks = 0;
    RunObserver observer;
    // Asked once per data line: stop at the third.
    observer.onStopRequest = [&checks] { return ++checks >= 3; };
    SplitLimits settings;
    settings.fileSystem = &fileSystem;
    settings.chunkSize = 8;
    settings.maxOpenSamples = maxOpen;
    SplitRequest request = grouped(groups);
    request.output.format = OutputFiles::Format::Plain;
    const SplitOutcome outcome = runSplit("/mem/in.vcf", QByteArray(), observer, request, settings);

    QCOMPARE(outcome.status, SplitOutcome::Status::Stopped);
    QCOMPARE(outcome.atStop.complete, 0);
    QCOMPARE(outcome.atStop.partial, partialFiles);
    QCOMPARE(outcome.atStop.empty, emptyFiles);
    const qint64 lines = outcome.atStop.partialLines;
    QVERIFY(lines >= 1 && lines < 6);
    const auto files = fileSystem.filesIn("/mem/in.vcf_samples");
    QCOMPARE(files.keys(), QByteArrayList({"g1.vcf", "g2.vcf", "g3.vcf"}));
    const QByteArray firstLines = QByteArrayList{"a", "b", "c", "d", "e"}.mid(0, int(lines)).join(',');
    QCOMPARE(files.value("g1.vcf"), groupFile("A\tcee", {0, 2}, firstLines));
    QCOMPARE(files.value("g2.vcf"), groupFile("A\tB", {0, 1}, partialFiles > 1 ? firstLines : QByteArray()));
    QCOMPARE(files.value("g3.vcf"), groupFile("D", {3}, partialFiles > 2 ? firstLines : QByteArray()));
}

void TestSplitGroups::failsWriteWithoutLeavingFiles()
{
    MemoryFileSystem fileSystem;
    // Room for the headers, not for the lines.
    fileSystem.spaceLeft = 1200;
    SplitLimits settings;
    settings.maxOpenSamples = 1;
    const Failure failure = runInMemory(fileSystem, input, settings, grouped(groups)).outcome.failure;
    QCOMPARE(failure.kind, Failure::Kind::Write);
    QCOMPARE(failure.code, ENOSPC);
    QCOMPARE(fileSystem.files.keys(), QByteArrayList({"/mem/in.vcf"}));
    QCOMPARE(fileSystem.directories.values(), QByteArrayList({"/mem"}));
    QCOMPARE(fileSystem.openCount(), 0);
}

// From an indexed input through its index, with -k: each group file and its
// index answer tabix as the groups' lines do.
void TestSplitGroups::indexesCompressedGroupFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath("in.vcf"), input);
    // bgzip replaces in.vcf with in.vcf.gz, and tabix then puts the index beside it, where the
    // program can find it.
    QCOMPARE(run(QStringLiteral(BGZIP), {"-f", dir.filePath("in.vcf")}), QByteArray());
    QCOMPARE(run(QStringLiteral(TABIX), {"-p", "vcf", dir.filePath("in.vcf.gz")}), QByteArray());
    writeFile(dir.filePath("groups.txt"), groups);
    // The names are relative, so they depend on runCli() starting the program in this directory.
    const CliRun result = runCli(dir.path(), {"-q", "-G", "groups.txt", "-k", "FMT/GT", "-r", "1:150-300,2",
                                              "-o", "out", "in.vcf.gz"});
    // Line f lacks C and D: their files go without it.
    QCOMPARE(result.err, QByteArray("Note: 1 data lines do not have one field per sample; the first is line 12\n"));
    QCOMPARE(result.exitCode, 0);
    // No option asks for compression or an index: both follow from the compressed input. The names
    // are listed sorted, so the order is fixed.
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files),
             QStringList({"g1.vcf.gz", "g1.vcf.gz.tbi", "g2.vcf.gz", "g2.vcf.gz.tbi", "g3.vcf.gz",
                          "g3.vcf.gz.tbi"}));
    const QString g2 = dir.filePath("out/g2.vcf.gz");
    // A range query goes through the new index: e and f are found, while d, at position 50, is
    // not.
    QCOMPARE(run(QStringLiteral(TABIX), {g2, "2:100-200"}),
             QByteArray("2\t150\te\tA\tG\t.\tPASS\t.\tGT\t0|0\t1|0\n2\t160\tf\tA\tG\t.\tPASS\t.\tGT\t0/1\t0/1\n"));
    // Line a lies outside the regions. Keeping only FMT/GT leaves INFO as "." and turns line c's
    // DP:GT into GT, so 5:0/1 becomes 0/1.
    QCOMPARE(run(QStringLiteral(TABIX), {g2, "1"}),
             QByteArray("1\t200\tb\tA\tG\t.\tPASS\t.\tGT\t.\t./.\n1\t300\tc\tA\tG\t.\tPASS\t.\tGT\t0/1\t0/0\n"));
    QVERIFY(run(QStringLiteral(TABIX), {"-H", dir.filePath("out/g1.vcf.gz")}).endsWith(columnLine + "\tA\tcee\n"));
    QCOMPARE(run(QStringLiteral(TABIX), {dir.filePath("out/g3.vcf.gz"), "2"}),
             QByteArray("2\t50\td\tA\tG\t.\tPASS\t.\tGT\t1/0\n2\t150\te\tA\tG\t.\tPASS\t.\tGT\t0|0\n"));
}

void TestSplitGroups::readsBcfAsItsVcf_data()
{
    QTest::addColumn<QString>("bcfType");  // bcftools -O: b compressed, u not
    QTest::addColumn<QStringList>("options");

    QTest::newRow("compressed BCF") << "b" << QStringList();
    QTest::newRow("uncompressed BCF") << "u" << QStringList();
    // Only the rows with -r get an index made for them.
    QTest::newRow("regions through the .csi") << "b" << QStringList{"-r", "1:150-300,2:160"};
    QTest::newRow("groups, tags and ALT only") << "b" << QStringList{"-G", "groups.txt", "-k", "FMT/GT",
                                                                     "--alt-only"};
}

// Split from the BCF, the files are those split from the VCF text bcftools
// makes of it, compressed and indexed as for a compressed input.
void TestSplitGroups::readsBcfAsItsVcf()
{
    QFETCH(QString, bcfType);
    QFETCH(QStringList, options);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // BCF needs every line to have a field for each sample.
    writeFile(dir.filePath("in.vcf"), input.left(input.lastIndexOf("2\t160")));
    writeFile(dir.filePath("groups.txt"), groups);
    // Without --no-version, bcftools would add its version and command line to the header.
    QCOMPARE(run(QStringLiteral(BCFTOOLS), {"view", "--no-version", "-O" + bcfType, "-o", "in.bcf", "in.vcf"},
                 dir.path()),
             QByteArray());
    if (options.contains("-r"))
        QCOMPARE(run(QStringLiteral(BCFTOOLS), {"index", "in.bcf"}, dir.path()), QByteArray());
    // The reference text is made from the BCF and not taken from in.vcf, so changes bcftools makes
    // on the way, as to the header, are in both inputs.
    const QByteArray text = run(QStringLiteral(BCFTOOLS), {"view", "--no-version", "in.bcf"}, dir.path());
    QVERIFY(!text.startsWith("failed"));
    writeFile(dir.filePath("text.vcf"), text);

    const CliRun fromBcf = runCli(dir.path(), QStringList{"-q", "-o", "bcf"} + options + QStringList{"in.bcf"});
    QCOMPARE(fromBcf.err, QByteArray());
    QCOMPARE(fromBcf.exitCode, 0);
    // A plain text input needs -Oz to give the compressed files that the BCF gives by default.
    const CliRun fromText = runCli(dir.path(), QStringList{"-q", "-Oz", "-o", "text"} + options
                                                   + QStringList{"text.vcf"});
    QCOMPARE(fromText.exitCode, 0);
    const FileContents ours = readDirectory(dir.filePath("bcf"));
    const FileContents reference = readDirectory(dir.filePath("text"));
    QCOMPARE(ours.keys(), reference.keys());
    // Equal names alone would also hold if neither run made an index, so one is looked for by
    // name.
    QVERIFY(ours.keys().contains(options.contains("-G") ? "g1.vcf.gz.tbi" : "A.vcf.gz.tbi"));
    // The texts are compared inflated, since the same text can be compressed differently. Index
    // files are compared by name only.
    for (auto file = ours.cbegin(); file != ours.cend(); ++file) {
        if (file.key().endsWith(".gz"))
            QCOMPARE(inflateBgzf(file.value()), inflateBgzf(reference.value(file.key())));
    }
}

// A BCF cut short fails as a truncated .vcf.gz does, and leaves nothing.
void TestSplitGroups::failsOnTruncatedBcf()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray vcf = header + columnLine + "\tA\tB\tC\tD\n";
    // The numbers change from line to line, so the file does not compress to almost nothing and
    // the cut below falls in its data.
    for (int line = 1; line <= 20000; ++line)
        vcf += "1\t" + QByteArray::number(line) + "\t.\tA\tG\t.\tPASS\tDP=" + QByteArray::number(line)
            + "\tGT:DP\t0/1:1\t0/0:2\t1/1:3\t0/0:" + QByteArray::number(line % 50) + '\n';
    writeFile(dir.filePath("in.vcf"), vcf);
    QCOMPARE(run(QStringLiteral(BCFTOOLS), {"view", "-Ob", "-o", "whole.bcf", "in.vcf"}, dir.path()), QByteArray());
    QFile whole(dir.filePath("whole.bcf"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    // 5000 bytes are far more than the 28-byte end-of-file block, so data is lost and not only the
    // end mark.
    writeFile(dir.filePath("cut.bcf"), whole.readAll().chopped(5000));

    const CliRun result = runCli(dir.path(), {"-q", "-o", "out", "cut.bcf"});
    // The exact code tells a reported failure from a crash or a hang, which would leave -1.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.startsWith("Read error: "), result.err.constData());
    QVERIFY(!QDir(dir.filePath("out")).exists());
}

// Makes a main() without a GUI, so no display is needed. The class is declared in a source file,
// so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestSplitGroups)
#include "tst_splitgroups.moc"
