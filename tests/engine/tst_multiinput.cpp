// Several inputs in one run: each sample's file is what `bcftools concat`
// makes of that sample's files from each input alone, whatever kind each
// input is; inputs that do not fit together are refused before anything is
// made.

#include "splittesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// initTestCase() writes three one-chromosome VCFs to a temporary directory, each in six forms, and
// the later tests name them through fileOf(). The concat and refusal tests run the splitter as a
// process in that directory and hold its result against bcftools and tabix. The stop and progress
// tests call splitVcf() in this process instead, because they need a RunObserver's callbacks. The
// data rows reuse the same output names, so each test clears its output directories before it runs
// and rows can't overlap in time.
const QByteArray columnLine = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\tS3\n";

// One chromosome's file. Each declares only its contig and tags of its own
// (chromosome 2 an AF, chromosome 3 a filter), so the header is merged.
QByteArray chromosome(int number, const QByteArray &extraHeader = QByteArray(),
                      const QByteArray &columns = columnLine)
{
    const QByteArray contig = QByteArray::number(number);
    QByteArray vcf = "##fileformat=VCFv4.2\n"
                     "##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
                     "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
                     "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                     "##contig=<ID=" + contig + ",length=10000>\n"
        + extraHeader + columns;
    // Forty lines at POS 100 to 4000, with DP equal to the line number, so the expected counts can
    // be worked out: S1 has an alternate allele on the 13 multiples of 3, S2 on the 10 multiples
    // of 4, S3 everywhere. Changing the 40 also moves the stop that stopsInTheSecondInput() counts
    // on.
    for (int line = 1; line <= 40; ++line) {
        const QByteArray pos = QByteArray::number(line * 100);
        const QByteArray gt1 = line % 3 == 0 ? "0/1" : "0/0";
        const QByteArray gt2 = line % 4 == 0 ? "1/1" : "0/0";
        const QByteArray info = number == 2 ? "DP=" + QByteArray::number(line) + ";AF=0.5" : "DP=" + QByteArray::number(line);
        const QByteArray filter = number == 3 && line % 5 == 0 ? "q10" : "PASS";
        vcf += contig + '\t' + pos + "\tid" + contig + '_' + QByteArray::number(line) + "\tA\tG\t50\t" + filter + '\t'
            + info + "\tGT\t" + gt1 + '\t' + gt2 + "\t0/1\n";
    }
    return vcf;
}

// Ends in a newline because chromosome() puts it straight before the column line.
// stopsInTheSecondInput() also looks for this exact text in the output headers.
const QByteArray chr2Extra = "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Allele frequency\">\n";
const QByteArray chr3Extra = "##FILTER=<ID=q10,Description=\"Quality below 10\">\n";

// How an input is given: its file, and whether it is read from standard input.
struct Kind
{
    const char *name = "";
    const char *suffix = "";  // of the file made from the chromosome's text
    // The file is then the child's standard input and "-" stands for it on the command line, so a
    // set of inputs can hold one pipe at most.
    bool pipe = false;
};

const Kind plain{"plain", ".vcf"};
const Kind gzip{"gzip", ".gzip.vcf.gz"};
const Kind tbi{"BGZF + .tbi", ".tbi.vcf.gz"};
const Kind csi{"BGZF + .csi", ".csi.vcf.gz"};
const Kind bcf{"BCF", ".bcf"};
const Kind bcfCsi{"BCF + .csi", ".csi.bcf"};
// Shares plain's suffix: the pipe reads the same chr2.vcf that initTestCase() wrote for plain, and
// no file of its own is needed.
const Kind pipe{"pipe", ".vcf", true};

// Chromosome 2 as tbi gives chr2.tbi.vcf.gz. The name is relative, so callers that don't run in
// the test's directory pass it through dir.filePath().
QString fileOf(int chromosome, const Kind &kind)
{
    return QStringLiteral("chr%1%2").arg(chromosome).arg(QLatin1String(kind.suffix));
}

// A VCF's lines but bcftools' own ##bcftools_ lines, which tell its version
// and command.
QByteArray withoutBcftoolsLines(const QByteArray &vcf)
{
    return linesWithout(vcf, "##bcftools_");
}

// What a compressed or plain file of ours holds, as text.
QByteArray textOf(const QString &path)
{
    // Decided by the last suffix alone: out/S1.vcf.gz is decompressed, while S1.vcf.gz.tbi comes
    // back as its raw bytes. A file that can't be opened gives an empty array, hence the check for
    // empty output in concatenatesAsBcftools().
    if (path.endsWith(".gz"))
        return readBgzfFile(QFile::encodeName(path));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs ostrel-split in directory; its exit status, with stderr in errors.
int runSplitter(const QString &directory, const QStringList &arguments, const QString &standardInput,
                QByteArray &errors)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    // Has to be set before start(), as QProcess connects the child's standard input when it
    // launches it.
    if (!standardInput.isEmpty())
        process.setStandardInputFile(standardInput);
    process.start(OSTREL_SPLIT, arguments);
    process.waitForFinished(120000);
    errors = process.readAllStandardError();
    // A crash becomes -1, which can't be taken for the 0 or 1 the tests expect.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

// Lets QList<Kind> be a test data column. It stands outside the unnamed namespace because the
// macro specializes a Qt template at global scope.
Q_DECLARE_METATYPE(Kind)

class TestMultiInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void concatenatesAsBcftools_data();
    void concatenatesAsBcftools();
    void refusesInputsThatDiffer_data();
    void refusesInputsThatDiffer();
    void stopsInTheSecondInput();
    void progressCoversEveryInput();

private:
    QByteArray bcftools(const QStringList &arguments);
    QTemporaryDir dir;
};

// Runs in the temporary directory, so arguments can be bare file names. Callers recognise a
// failure by a result that starts with "failed", and success of a command that prints nothing by
// an empty one.
QByteArray TestMultiInput::bcftools(const QStringList &arguments)
{
    return programOutput(BCFTOOLS, arguments, dir.path());
}

void TestMultiInput::initTestCase()
{
    QVERIFY(dir.isValid());
    const QByteArray extras[] = {QByteArray(), chr2Extra, chr3Extra};
    for (int number = 1; number <= 3; ++number) {
        const QByteArray text = chromosome(number, extras[number - 1]);
        // Written first, since bgzip and bcftools make the other forms from this file.
        writeFile(dir.filePath(fileOf(number, plain)), text);
        writeFile(dir.filePath(fileOf(number, gzip)), gzipped(text));
        for (const Kind &kind : {tbi, csi}) {
            writeFile(dir.filePath(fileOf(number, kind)), programOutput(BGZIP, {"-c", fileOf(number, plain)}, dir.path()));
            // The comparison is of pointers, not text; it holds because the copies in the loop's
            // list keep tbi's own suffix pointer. In "-Cp" the C asks for a CSI index and p takes
            // the "vcf" that follows.
            QCOMPARE(programOutput(TABIX, {kind.suffix == tbi.suffix ? "-p" : "-Cp", "vcf", fileOf(number, kind)}, dir.path()),
                     QByteArray());
        }
        for (const Kind &kind : {bcf, bcfCsi})
            QCOMPARE(bcftools({"view", "--no-version", "-Ob", "-o", fileOf(number, kind), fileOf(number, plain)}), QByteArray());
        // Only bcfCsi gets an index, CSI being the default of bcftools index; bcf stays without
        // one, so both cases are covered.
        QCOMPARE(bcftools({"index", fileOf(number, bcfCsi)}), QByteArray());
    }
}

void TestMultiInput::concatenatesAsBcftools_data()
{
    QTest::addColumn<QList<Kind>>("kinds");  // of chromosomes 1, 2 and 3
    QTest::addColumn<QStringList>("options");

    // Four sets by seven option lists make 28 rows. The position in a set is the chromosome, so
    // the one pipe always delivers chromosome 2, between two files.
    const QList<QList<Kind>> kindSets = {
        {plain, tbi, bcf},
        {bcfCsi, csi, plain},
        {gzip, pipe, tbi},
        {tbi, csi, bcfCsi},
    };
    const QList<QPair<const char *, QStringList>> optionSets = {
        {"all", {}},
        {"regions over two inputs", {"-r", "1:1000-2000,3:3050-"}},
        {"targets", {"-t", "^2:1-1500"}},
        {"samples", {"-s", "S3,S1"}},
        {"alt only", {"--alt-only"}},
        {"filter", {"-i", "INFO/DP>20"}},
        {"compressed, indexed, two threads", {"-Oz", "-@", "2"}},
    };
    for (const QList<Kind> &kinds : kindSets) {
        for (const auto &[name, options] : optionSets) {
            QTest::addRow("%s, %s, %s: %s", kinds[0].name, kinds[1].name, kinds[2].name, name) << kinds << options;
        }
    }
}

// Each sample's file is bcftools concat of its files from each input alone;
// without options also of `bcftools view --no-update -s` of each input.
void TestMultiInput::concatenatesAsBcftools()
{
    QFETCH(QList<Kind>, kinds);
    QFETCH(QStringList, options);

    const bool compressed = options.contains("-Oz");
    // Plain output is asked for by name; with -Oz among the options nothing is added, so that two
    // formats never meet on one command line.
    const QStringList format = compressed ? QStringList() : QStringList{"-Ov"};
    QStringList inputs;
    QString standardInput;
    for (int number = 1; number <= 3; ++number) {
        const Kind &kind = kinds[number - 1];
        inputs << (kind.pipe ? QStringLiteral("-") : fileOf(number, kind));
        if (kind.pipe)
            standardInput = dir.filePath(fileOf(number, kind));
    }
    QDir(dir.filePath("out")).removeRecursively();
    QByteArray errors;
    QCOMPARE(runSplitter(dir.path(), QStringList{"-q", "-o", "out"} + format + options + inputs, standardInput, errors), 0);
    // These runs read the plain form whatever the row's kinds are, so a difference from "out"
    // comes from the input's kind or from joining, not from the options.
    for (int number = 1; number <= 3; ++number) {
        QDir(dir.filePath(QStringLiteral("alone%1").arg(number))).removeRecursively();
        QCOMPARE(runSplitter(dir.path(), QStringList{"-q", "-o", QStringLiteral("alone%1").arg(number)} + format + options
                                 + QStringList{fileOf(number, plain)},
                             QString(), errors),
                 0);
    }

    const QStringList samples = options.contains("-s") ? QStringList{"S3", "S1"} : QStringList{"S1", "S2", "S3"};
    const QStringList produced = QDir(dir.filePath("out")).entryList(QDir::Files, QDir::Name);
    const QString extension = compressed ? ".vcf.gz" : ".vcf";
    QStringList expectedFiles;
    for (const QString &sample : samples)
        expectedFiles << sample + extension << (compressed ? QStringList{sample + extension + ".tbi"} : QStringList());
    // Sorted to match entryList()'s order by name. Comparing whole lists also catches a file too
    // many, such as S2.vcf when -s names S3 and S1; a compressed run of three samples must give
    // six files.
    expectedFiles.sort();
    QCOMPARE(produced, expectedFiles);
    for (const QString &sample : samples) {
        const QString name = sample + extension;
        const QByteArray ours = textOf(dir.filePath("out/" + name));
        QVERIFY(!ours.isEmpty());
        const QByteArray concatenated = bcftools({"concat", "--no-version", "alone1/" + name, "alone2/" + name, "alone3/" + name});
        QVERIFY2(!concatenated.startsWith("failed"), concatenated.constData());
        QCOMPARE(withoutBcftoolsLines(ours), withoutBcftoolsLines(concatenated));
        // The views are given no options but the sample, so they match only a run without any.
        // --no-update keeps bcftools from recalculating INFO fields for the subset, which the
        // splitter's lines would then not match.
        if (options.isEmpty()) {
            QStringList views;
            for (int number = 1; number <= 3; ++number) {
                const QString view = QStringLiteral("view%1_%2.vcf").arg(number).arg(sample);
                writeFile(dir.filePath(view), bcftools({"view", "--no-version", "--no-update", "-s", sample, fileOf(number, plain)}));
                views << view;
            }
            QCOMPARE(withoutBcftoolsLines(ours), withoutBcftoolsLines(bcftools(QStringList{"concat", "--no-version"} + views)));
        }
        // One index for all the inputs' lines: tabix finds each contig's lines.
        for (int number = 1; compressed && number <= 3; ++number) {
            const QByteArray contig = QByteArray::number(number);
            QByteArray lines;
            // The tab after the contig makes the match one of the whole first column. The empty
            // piece after the last newline matches no contig and drops out.
            for (const QByteArray &line : ours.split('\n')) {
                if (line.startsWith(contig + '\t'))
                    lines += line + '\n';
            }
            QVERIFY(!lines.isEmpty());
            QCOMPARE(programOutput(TABIX, {"out/" + name, QString::fromLatin1(contig)}, dir.path()), lines);
        }
        // And it is the index tabix makes of the file.
        if (compressed) {
            // Both go first because the name is used again for each sample: QFile::copy() doesn't
            // overwrite, and tabix refuses to replace an existing index unless forced.
            QFile::remove(dir.filePath("copy.vcf.gz.tbi"));
            QFile::remove(dir.filePath("copy.vcf.gz"));
            QVERIFY(QFile::copy(dir.filePath("out/" + name), dir.filePath("copy.vcf.gz")));
            QCOMPARE(programOutput(TABIX, {"-p", "vcf", "copy.vcf.gz"}, dir.path()), QByteArray());
            // Neither path ends in .gz, so this compares the index files byte for byte, still
            // compressed.
            QCOMPARE(textOf(dir.filePath("copy.vcf.gz.tbi")), textOf(dir.filePath("out/" + name + ".tbi")));
        }
    }
}

void TestMultiInput::refusesInputsThatDiffer_data()
{
    QTest::addColumn<QByteArray>("second");  // chromosome 2's text
    QTest::addColumn<QString>("detail");      // what the failure's detail line says after the path

    const QByteArray otherColumns = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\tS4\n";
    const QByteArray otherOrder = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS3\tS2\n";
    QTest::newRow("another sample") << chromosome(2, chr2Extra, otherColumns)
                                    << "its sample 3 is S4, not the first input's";
    QTest::newRow("samples in another order") << chromosome(2, chr2Extra, otherOrder)
                                              << "its sample 2 is S3, not the first input's";
    // Four fields per line are a ragged line, not a fourth sample.
    QByteArray fewer = chromosome(2, chr2Extra, columnLine.chopped(4) + '\n');
    // chopped(4) takes the tab, "S3" and the newline off the column line, so the header names two
    // samples while the data lines still carry three genotypes.
    QTest::newRow("a sample fewer") << fewer << "it has no sample 3, as the first input has";
    // Has no newline, as the same text is both put into the header and quoted in the expected
    // message.
    const QByteArray floatDepth = "##INFO=<ID=DP,Number=1,Type=Float,Description=\"Depth\">";
    QByteArray retyped = chromosome(2, chr2Extra);
    // Must repeat chromosome()'s line exactly; otherwise nothing is replaced, the inputs fit
    // together and the row fails for lack of a refusal.
    retyped.replace("##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">", floatDepth);
    QTest::newRow("an INFO tag of another Type")
        << retyped << "its line " + QString::fromLatin1(floatDepth) + " gives another Number or Type than the first input's";
    const QByteArray twoGenotypes = "##FORMAT=<ID=GT,Number=2,Type=String,Description=\"Genotype\">";
    QByteArray renumbered = chromosome(2, chr2Extra);
    renumbered.replace("##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">", twoGenotypes);
    QTest::newRow("a FORMAT tag of another Number")
        << renumbered << "its line " + QString::fromLatin1(twoGenotypes) + " gives another Number or Type than the first input's";
}

// As bcftools concat refuses other samples ("Different sample names"), and
// where it only warns of a tag's other type: before anything is created.
void TestMultiInput::refusesInputsThatDiffer()
{
    QFETCH(QByteArray, second);
    QFETCH(QString, detail);

    writeFile(dir.filePath("differs.vcf"), second);
    // The odd one stands between two good inputs, so a run that checked each input only on
    // reaching it would already have created output for the first.
    const QStringList inputs{fileOf(1, tbi), "differs.vcf", fileOf(3, bcf)};
    QDir(dir.filePath("refused")).removeRecursively();
    QByteArray errors;
    QCOMPARE(runSplitter(dir.path(), QStringList{"-o", "refused"} + inputs, QString(), errors), 1);
    QVERIFY2(errors.contains("differs.vcf: " + detail.toUtf8()), errors.constData());
    QVERIFY(!QFileInfo::exists(dir.filePath("refused")));
    // Only the three rows about samples go on to bcftools; the two about a tag's Number or Type
    // are left out, since concat doesn't refuse those.
    if (!detail.startsWith("its line")) {
        const QByteArray concatenated = bcftools({"concat", fileOf(1, plain), "differs.vcf"});
        QVERIFY(concatenated.startsWith("failed"));
    }
}

// A stop in the second input leaves every file with the first input's lines
// and those of the second before the stop, and says how many.
void TestMultiInput::stopsInTheSecondInput()
{
    const QByteArray output = QFile::encodeName(dir.filePath("stopped"));
    QDir(dir.filePath("stopped")).removeRecursively();
    RunObserver observer;
    // A plain int changed inside the callback, so the requests must not come from two threads at
    // once; the single thread and the choice of inputs below serve that.
    int asked = 0;
    // Asked once per data line: the stop comes at the second input's 6th.
    observer.onStopRequest = [&asked] { return ++asked > 45; };
    SplitRequest request;
    request.output.format = OutputFiles::Format::Plain;
    request.limits.threads = 1;
    request.inputPath = QFile::encodeName(dir.filePath(fileOf(1, plain)));
    // No BCF: its feed asks for a stop on a thread of its own.
    request.moreInputPaths = {QFile::encodeName(dir.filePath(fileOf(2, tbi))),
                              QFile::encodeName(dir.filePath(fileOf(3, csi)))};
    request.outputDirectory = output;
    const SplitOutcome outcome = splitVcf(request, observer);
    QCOMPARE(int(outcome.status), int(SplitOutcome::Status::Stopped));
    QVERIFY(outcome.atStop.partial > 0);
    // The 46th request is the first to return true: 40 lines of the first input and 5 of the
    // second are through by then.
    QCOMPARE(outcome.atStop.partialLines, qint64(45));
    const FileContents files = readDirectory(output);
    QCOMPARE(files.size(), 3);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QByteArrayList lines = file.value().split('\n');
        QByteArrayList data;
        for (const QByteArray &line : lines) {
            if (!line.isEmpty() && !line.startsWith('#'))
                data << line.split('\t').mid(0, 3).join('\t');
        }
        QCOMPARE(data.size(), 45);
        // The fifth line of chromosome 2, at 5 * 100. The third input adds no line, though it was
        // part of the request.
        QCOMPARE(data.last(), QByteArray("2\t500\tid2_5"));
        // The second input's own INFO line is in the header although the first input lacks it, so
        // the header was merged before the stop.
        QVERIFY(file.value().contains(chr2Extra));
    }
}

// Progress rises over the inputs' sizes together, to their sum.
void TestMultiInput::progressCoversEveryInput()
{
    const QByteArray output = QFile::encodeName(dir.filePath("progress"));
    QDir(dir.filePath("progress")).removeRecursively();
    RunObserver observer;
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
    bool rising = true;
    observer.onProgress = [&](qint64 done, qint64 total) {
        // A lastTotal of 0 marks the first call, which has no earlier total to agree with; after
        // it the total may not change. Equal values of done are allowed.
        rising = rising && done >= lastDone && (lastTotal == 0 || total == lastTotal);
        lastDone = done;
        lastTotal = total;
    };
    SplitRequest request;
    request.output.format = OutputFiles::Format::Plain;
    const QString first = dir.filePath(fileOf(1, plain));
    const QString second = dir.filePath(fileOf(2, gzip));
    request.inputPath = QFile::encodeName(first);
    request.moreInputPaths = {QFile::encodeName(second)};
    request.outputDirectory = output;
    const SplitOutcome outcome = splitVcf(request, observer);
    QCOMPARE(int(outcome.status), int(SplitOutcome::Status::Done));
    QVERIFY(rising);
    // Sizes on disk, so the gzip input counts with its compressed bytes. The comparisons with the
    // sum also fail if onProgress was never called, which rising alone would let pass.
    const qint64 sum = QFileInfo(first).size() + QFileInfo(second).size();
    QCOMPARE(lastTotal, sum);
    QCOMPARE(lastDone, sum);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMultiInput)
#include "tst_multiinput.moc"
