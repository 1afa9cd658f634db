// --stats against bcftools stats -s: seeded cohorts and hand rows, sample
// choices, regions and targets, every kind of input, threads and passes;
// what the file lines choosing options leave alone, a stop, the JSON, and
// MultiQC reading every sample from the folder.

#include "inputkinds.h"
#include "statscohort.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// The sections stats.txt shares with bcftools stats, without the comments.
QByteArray sections(const QByteArray &stats, const QByteArrayList &kinds = {"SN", "TSTV", "ST", "PSC", "PSI"})
{
    QByteArray kept;
    for (const QByteArray &line : stats.split('\n')) {
        // The whole first field has to match, so "# PSC" headings and the empty piece after the
        // last newline drop out. Kept lines stay in their order, so comparing two results also
        // compares the order of the rows.
        if (kinds.contains(line.left(line.indexOf('\t'))))
            kept += line + '\n';
    }
    return kept;
}

QByteArray bcftoolsStats(const QString &directory, const QStringList &arguments)
{
    return programOutput(BCFTOOLS, QStringList{"stats"} + arguments, directory);
}

// bcftools 1.16 stats -s reads each chosen sample's FORMAT/DP from the
// input's column of the same place, not the sample's own; an input holding
// just the chosen samples, in that order, has them agree.
QByteArray chosenSamplesStats(const QString &directory, const QString &input, const QString &samples,
                              const QStringList &lines = {})
{
    // The records go to chosen.vcf in the directory, replacing those of an earlier call, and the
    // stats below read that file. The two programs therefore have to run in this order.
    const QByteArray failed = programOutput(
        BCFTOOLS, {"view", "--no-version", "-s", samples, "-o", "chosen.vcf", input}, directory);
    // The line options apply here and not to the view above, so the chosen lines are picked from
    // the narrowed input.
    return failed + bcftoolsStats(directory, lines + QStringList{"-s", samples, "chosen.vcf"});
}

// The listed samples split two files at a time on three threads, into
// directory/passes.
FileContents splitInPasses(const QString &directory, const QByteArray &samples)
{
    // Files of an earlier call would otherwise be read back by readDirectory along with the new
    // ones.
    QDir(directory + "/passes").removeRecursively();
    RunObserver observer;
    SplitRequest request;
    request.samples = sampleListChoice(samples);
    request.report.writeStats = true;
    SplitLimits limits;
    // With four samples this makes two passes over the input, so counts have to carry over from
    // one pass to the next without counting the sites twice.
    limits.maxOpenSamples = 2;
    limits.threads = 3;
    const SplitOutcome outcome = runSplit(QFile::encodeName(directory + "/cohort.vcf"),
                                          QFile::encodeName(directory + "/passes"), observer, request, limits);
    // The "failed" key is the one callers look for after splitInputKind too, so both ways of
    // splitting are checked by the same line.
    if (outcome.status != SplitOutcome::Status::Done)
        return {{"failed", "the run did not end done"}};
    return readDirectory(directory + "/passes");
}

// The ID column names the case each row is for. Among them are a missing depth (C at 10), haploid
// genotypes (30 and 50), a half-missing one (./1 at 40), GT after DP (60), fewer AD values than
// alleles (C at 70), symbolic, star and breakend alleles (80), and an ALT that differs from REF
// only in case (90). The last row ends at INFO, with no FORMAT or sample fields although the
// header names three samples.
const QByteArray handCohort =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=1,length=1000>\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"x\">\n"
    "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"x\">\n"
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"x\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\n"
    "1\t10\tsnp\tA\tG\t50\tPASS\t.\tGT:DP\t0/1:10\t0/0:5\t1/1:.\n"
    "1\t20\tmulti\tA\tC,T\t.\tPASS\t.\tGT:DP\t1/2:3\t0|0:5\t./.:7\n"
    "1\t30\tdel\tAT\tA\t20\tPASS\t.\tGT\t0/1\t1\t0\n"
    "1\t40\tinsdel\tA\tATT,C\t20\tPASS\t.\tGT\t1/2\t2/2\t./1\n"
    "1\t50\tnoalt\tA\t.\t20\tPASS\t.\tGT\t0/0\t0/0\t0\n"
    "1\t60\tgtlast\tA\tG\t50\tPASS\t.\tDP:GT\t10:0/1\t5:1\t.:0|0\n"
    "1\t70\tad\tA\tG\t50\tPASS\t.\tGT:AD\t0/1:1,2\t.:.,.\t1/1:3\n"
    "1\t80\tkinds\tAT\tGC,*,<DEL>,A[1:5[\t50\tPASS\t.\tGT\t0/1\t2/3\t4/4\n"
    "1\t90\tcase\tA\ta\t50\tPASS\t.\tGT\t0/1\t1/1\t1/1\n"
    "1\t100\tnoformat\tA\tG\t50\tPASS\t.\n";

} // namespace

// Tests that need every kind of input share the "kinds" folder made once by initTestCase; those
// that bring their own VCF text work in a temporary folder of their own. The shared input must not
// be changed by a test, while run folders and list.txt in it are replaced as needed.
class TestStats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void countsAsBcftools_data();
    void countsAsBcftools();
    void countsTheChosenSamples_data();
    void countsTheChosenSamples();
    void countsTheLinesChosen_data();
    void countsTheLinesChosen();
    void sameOnEveryInputKind_data();
    void sameOnEveryInputKind();
    void fileChoicesLeaveItAlone_data();
    void fileChoicesLeaveItAlone();
    void outcomeCarriesTheCounts_data();
    void outcomeCarriesTheCounts();
    void noneAfterAStop();
    void jsonNamesIt();
    void multiqcReadsEverySample();

private:
    QTemporaryDir dir;
};

void TestStats::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("kinds"));
    // An empty result means every input was written; any text is the reason it failed and shows up
    // in the comparison. The cohort has six samples, s0 to s5, which the sample choices and the
    // MultiQC test below rely on. A failure here keeps the other tests from running.
    QCOMPARE(writeInputKinds(dir.filePath("kinds"), StatsCohort(7).vcf(6, 160)), QByteArray());
    writeFile(dir.filePath("hand.vcf"), handCohort);
}

void TestStats::countsAsBcftools_data()
{
    QTest::addColumn<QByteArray>("vcf");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("hand rows") << handCohort << QStringList();
    QTest::newRow("hand rows, one thread") << handCohort << QStringList{"-@", "1"};
    // Plain files take each field as it is found; indexed ones the general way.
    for (quint32 seed = 1; seed <= 24; ++seed) {
        // Two to nine samples: seed 8 gives 2 and seed 7 gives 9.
        const int samples = 2 + int(seed % 8);
        // One to four threads, in turn: seed 3 gives 4 and seed 4 gives 1.
        QStringList options{"-@", QString::number(1 + seed % 4)};
        if (seed % 3 == 0)
            options << "-O" << "z";
        // The second size runs from 48 (seed 16: 208 % 200 = 8) to 235 (seed 15: 195). The seed is
        // in the row's name, so a failing cohort can be made again from it alone.
        QTest::addRow("seed %u%s", seed, seed % 3 == 0 ? ", indexed" : "")
            << StatsCohort(seed).vcf(samples, 40 + int(seed * 13 % 200)) << options;
    }
}

// All samples: bcftools stats -s - of the same input.
void TestStats::countsAsBcftools()
{
    QFETCH(QByteArray, vcf);
    QFETCH(QStringList, options);
    QTemporaryDir work;
    writeFile(work.filePath("cohort.vcf"), vcf);
    // The input keeps the name cohort.vcf because the ID line checked at the end has to repeat it.
    const FileContents files = splitInputKind(work.path(), {"plain", "cohort.vcf", false}, options + QStringList{"--stats"});
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    const QByteArray expected = sections(bcftoolsStats(work.path(), {"-s", "-", "cohort.vcf"}));
    // If bcftools failed, the expected text would be empty, and a run that wrote no sections would
    // then equal it.
    QVERIFY(expected.contains("PSC\t"));
    QCOMPARE(sections(files.value("stats.txt")), expected);
    // MultiQC recognises a bcftools stats file by this text, so it has to stand even though
    // another program wrote the file.
    QVERIFY(files.value("stats.txt").startsWith("# This file was produced by bcftools stats"));
    QVERIFY(files.value("stats.txt").contains("\nID\t0\tcohort.vcf\n"));
}

void TestStats::countsTheChosenSamples_data()
{
    QTest::addColumn<QStringList>("options");
    // For -s this is the input's order, whatever the order of the option: "s4,s1" is counted as
    // s1, s4. PSC rows are compared in order, so a wrong order here fails the row.
    QTest::addColumn<QString>("samples");  // in the order the run's files first hold them
    QTest::addColumn<QByteArray>("listFile");
    QTest::newRow("listed, reordered") << QStringList{"-s", "s4,s1"} << "s1,s4" << QByteArray();
    QTest::newRow("all but some") << QStringList{"-s", "^s0,s3"} << "s1,s2,s4,s5" << QByteArray();
    // The files hold s5,s2, then s2,s0, then s5. Taking each sample where it first appears gives
    // s5,s2,s0, and the repeated s2 and s5 are counted once.
    QTest::newRow("samples file, groups sharing samples")
        << QStringList{"-S", "list.txt"} << "s5,s2,s0" << QByteArray("s5,s2\t-\tpair\ns2,s0\t-\tother\ns5\t-\t-\n");
    // Unlike the samples file above, g1 lists s3 before s1 but is expected in the input's order,
    // s1,s3; g2 adds no new sample.
    QTest::newRow("groups file") << QStringList{"-G", "list.txt"} << "s1,s3"
                                 << QByteArray("s3\t-\tg1\ns1\t-\tg1\ns3\t-\tg2\n");
    QTest::newRow("several passes") << QStringList{"-s", "s5,s0,s2,s1"} << "s0,s1,s2,s5" << QByteArray();
}

// The sites as bcftools stats -s SAMPLES counts them; the samples as it
// counts an input of just them.
void TestStats::countsTheChosenSamples()
{
    QFETCH(QStringList, options);
    QFETCH(QString, samples);
    QFETCH(QByteArray, listFile);
    const QString directory = dir.filePath("kinds");
    writeFile(directory + "/list.txt", listFile);
    // The row's name picks the path: low open-sample limits are set through runSplit, not by an
    // option here. Renaming that row would send it down the ordinary path without any failure to
    // show it.
    const FileContents files = QByteArray(QTest::currentDataTag()) == "several passes"
        ? splitInPasses(directory, samples.toUtf8())
        : splitInputKind(directory, {"plain", "cohort.vcf", false}, options + QStringList{"--stats"});
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    const QByteArray stats = files.value("stats.txt");
    // Site counts are compared against the full input, and only the per-sample rows against the
    // cut-down one, since the depth column of the full input may belong to another sample.
    QCOMPARE(sections(stats, {"SN", "TSTV", "ST"}),
             sections(bcftoolsStats(directory, {"-s", samples, "cohort.vcf"}), {"SN", "TSTV", "ST"}));
    QCOMPARE(sections(stats, {"PSC", "PSI"}), sections(chosenSamplesStats(directory, "cohort.vcf", samples), {"PSC", "PSI"}));
    // One row for each sample: "s5,s2,s0" has two commas, so three rows. This also rules out two
    // empty sections having compared equal above.
    QCOMPARE(sections(stats, {"PSC"}).count('\n'), samples.count(',') + 1);
}

void TestStats::countsTheLinesChosen_data()
{
    QTest::addColumn<QStringList>("options");
    // Targets are checked while streaming, so the plain file does for them. Both files hold the
    // same cohort.
    QTest::addColumn<QString>("bcftoolsInput");  // -r reads through an index
    QTest::newRow("regions") << QStringList{"-r", "1:2000-9000,2"} << "tbi.vcf.gz";
    // With overlap 0 a record counts only if its POS lies in the region; a deletion that starts
    // before 5000 and reaches into it is left out.
    QTest::newRow("regions, record overlap 0") << QStringList{"-r", "1:5000-20000", "--regions-overlap", "0"}
                                               << "tbi.vcf.gz";
    QTest::newRow("targets") << QStringList{"-t", "2:100-8000"} << "cohort.vcf";
    QTest::newRow("targets left out") << QStringList{"-t", "^1:3000-50000"} << "cohort.vcf";
    // Keep -s and its list last in a row: the test passes on what stands before -s as the line
    // options. Such a row also has to use -t rather than -r, as chosen.vcf is plain text with no
    // index.
    QTest::newRow("targets, samples") << QStringList{"-t", "1", "-s", "s0,s2,s3"} << "cohort.vcf";
}

void TestStats::countsTheLinesChosen()
{
    QFETCH(QStringList, options);
    QFETCH(QString, bcftoolsInput);
    const QString directory = dir.filePath("kinds");
    const FileContents files = splitInputKind(directory, {"plain", "cohort.vcf", false}, options + QStringList{"--stats"});
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    const qsizetype listed = options.indexOf("-s");
    // For {"-t", "1", "-s", "s0,s2,s3"} the place of -s is 2, so the lines are chosen by {"-t",
    // "1"} and the samples are "s0,s2,s3". Without -s, "-" asks bcftools for all samples.
    const QStringList lines = listed < 0 ? options : options.mid(0, listed);
    const QString samples = listed < 0 ? QStringLiteral("-") : options.value(listed + 1);
    const QByteArray sites = bcftoolsStats(directory, lines + QStringList{"-s", samples, bcftoolsInput});
    // Without a sample choice the columns already agree, and one bcftools run serves both
    // comparisons.
    const QByteArray perSample = listed < 0 ? sites : chosenSamplesStats(directory, bcftoolsInput, samples, lines);
    QVERIFY(perSample.contains("PSC\t"));
    QCOMPARE(sections(files.value("stats.txt"), {"SN", "TSTV", "ST"}), sections(sites, {"SN", "TSTV", "ST"}));
    QCOMPARE(sections(files.value("stats.txt"), {"PSC", "PSI"}), sections(perSample, {"PSC", "PSI"}));
}

void TestStats::sameOnEveryInputKind_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QStringList>("options");
    // KindRows fills the kind column, so a row here streams just its options.
    KindRows("all lines") << QStringList();
    KindRows("regions") << QStringList{"-r", "1:1000-30000"};
}

void TestStats::sameOnEveryInputKind()
{
    QFETCH(InputKind, kind);
    QFETCH(QStringList, options);
    const QString directory = dir.filePath("kinds");
    const FileContents files = splitInputKind(directory, kind, options + QStringList{"--stats"});
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    // The same indexed file is the reference for each kind, which lets -r work in bcftools even
    // when the run itself reads a plain file or a pipe.
    const QByteArray expected =
        sections(bcftoolsStats(directory, options + QStringList{"-s", "-", "tbi.vcf.gz"}));
    QCOMPARE(sections(files.value("stats.txt")), expected);
    // A pipe has no file name to give, so the ID line holds <STDIN> as bcftools writes it.
    QVERIFY(files.value("stats.txt").contains(QByteArray("\nID\t0\t") + (kind.pipe ? "<STDIN>" : kind.file) + '\n'));
}

void TestStats::fileChoicesLeaveItAlone_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("--alt-only") << QStringList{"--alt-only"};
    QTest::newRow("-i") << QStringList{"-i", "QUAL>50"};
    QTest::newRow("-e GT") << QStringList{"-e", "GT=\"het\""};
    QTest::newRow("-a and --update-info") << QStringList{"-a", "--update-info"};
    QTest::newRow("-k") << QStringList{"-k", "FMT/DP"};
}

// -i/-e and --alt-only choose each file's lines; the stats describe the input's.
void TestStats::fileChoicesLeaveItAlone()
{
    QFETCH(QStringList, options);
    const QString directory = dir.filePath("kinds");
    const InputKind plain{"plain", "cohort.vcf", false};
    // The text is taken before the second run, which works in the same folder. If this run fails
    // the value is empty, which the check below catches before two empty texts can compare equal.
    const QByteArray whole = splitInputKind(directory, plain, {"--stats"}).value("stats.txt");
    const FileContents files = splitInputKind(directory, plain, options + QStringList{"--stats"});
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    QVERIFY(!whole.isEmpty());
    // The whole text is compared, comments included, so the options must not show in the heading
    // either.
    QCOMPARE(files.value("stats.txt"), whole);
}

// Stats of the lines before a stop would pass for the input's: none.
void TestStats::outcomeCarriesTheCounts_data()
{
    QTest::addColumn<QByteArray>("vcf");
    QTest::addColumn<QString>("samples");  // empty: all
    QTest::addColumn<QString>("counted");  // in the order the files hold them
    QTest::addColumn<bool>("statsFile");   // stats.txt too
    QTest::newRow("hand rows") << handCohort << QString() << QString() << false;
    QTest::newRow("hand rows, stats.txt") << handCohort << QString() << QString() << true;
    // Asked for as C,A but held and counted as A,C, the input's order.
    QTest::newRow("hand rows, two samples") << handCohort << "C,A" << "A,C" << false;
    for (quint32 seed = 30; seed <= 35; ++seed) {
        // Three to seven samples; odd seeds also write stats.txt, so both ways of counting meet
        // random rows.
        QTest::addRow("seed %u", seed) << StatsCohort(seed).vcf(3 + int(seed % 5), 60 + int(seed * 7 % 90))
                                       << QString() << QString() << bool(seed % 2);
    }
}

// The outcome's numbers of each sample are bcftools stats -s' PSC rows,
// with or without stats.txt.
void TestStats::outcomeCarriesTheCounts()
{
    QFETCH(QByteArray, vcf);
    QFETCH(QString, samples);
    QFETCH(QString, counted);
    QFETCH(bool, statsFile);
    QTemporaryDir work;
    writeFile(work.filePath("cohort.vcf"), vcf);
    RunObserver observer;
    SplitRequest request;
    if (!samples.isEmpty())
        request.samples = sampleListChoice(samples.toUtf8());
    (statsFile ? request.report.writeStats : request.report.countStats) = true;
    const SplitOutcome outcome = runSplit(QFile::encodeName(work.filePath("cohort.vcf")),
                                          QFile::encodeName(work.filePath("out")), observer, request);
    QCOMPARE(outcome.status, SplitOutcome::Status::Done);
    // countStats alone fills the outcome and leaves no file, and then the outcome names none.
    QCOMPARE(QFile::exists(work.filePath("out/stats.txt")), statsFile);
    QCOMPARE(outcome.statsName.isEmpty(), !statsFile);
    for (const WrittenFile &file : outcome.files) {
        QList<QByteArray> named;
        // Each number is a place in the outcome's own list, shared by all files. A place out of
        // range yields an empty name, which fails the comparison instead of crashing.
        for (const int place : file.countedSamples)
            named.append(outcome.countedSamples.value(place).name);
        QCOMPARE(named, file.samples);
    }
    QByteArray rows;
    for (const CountedSample &sample : outcome.countedSamples) {
        const SampleStats &n = sample.stats;
        // The division is done in float and widened only for printing, so that one decimal rounds
        // as it does in bcftools. Depths 10, 3 and 10 give 23 / 3, printed as 7.7; a sample with
        // no depths prints 0.0.
        const float depth = n.depthCount ? float(n.depthSum) / float(n.depthCount) : 0.0f;
        // The fields follow the column order of a PSC row, with 0 for the input set's id. A new or
        // moved field has to keep that order.
        rows += QByteArrayList{"PSC", "0", sample.name, QByteArray::number(n.homRef), QByteArray::number(n.homAlt),
                               QByteArray::number(n.het), QByteArray::number(n.transitions),
                               QByteArray::number(n.transversions), QByteArray::number(n.indels),
                               QByteArray::number(double(depth), 'f', 1), QByteArray::number(n.singletons),
                               QByteArray::number(n.hapRef), QByteArray::number(n.hapAlt),
                               QByteArray::number(n.missing)}
                    .join('\t')
            + '\n';
    }
    const QByteArray expected = samples.isEmpty()
        ? sections(bcftoolsStats(work.path(), {"-s", "-", "cohort.vcf"}), {"PSC"})
        : sections(chosenSamplesStats(work.path(), "cohort.vcf", counted), {"PSC"});
    QVERIFY(expected.contains("PSC\t"));
    QCOMPARE(rows, expected);
}

void TestStats::noneAfterAStop()
{
    const QString directory = dir.filePath("kinds");
    QDir(directory + "/stopped").removeRecursively();
    RunObserver observer;
    int asked = 0;
    // The first 40 questions are answered no and the 41st yes, so the run is under way when it
    // stops.
    observer.onStopRequest = [&asked] { return ++asked > 40; };
    SplitRequest request;
    request.report.writeStats = true;
    // The summary shows that the folder was kept and reports were still written, so a missing
    // stats.txt is not merely a missing folder.
    request.report.writeSummary = true;
    const SplitOutcome outcome = runSplit(QFile::encodeName(directory + "/cohort.vcf"),
                                          QFile::encodeName(directory + "/stopped"), observer, request);
    QCOMPARE(outcome.status, SplitOutcome::Status::Stopped);
    QVERIFY(outcome.statsName.isEmpty());
    QVERIFY(outcome.countedSamples.isEmpty());
    const FileContents files = readDirectory(directory + "/stopped");
    QVERIFY(files.contains("summary.tsv"));
    QVERIFY(!files.contains("stats.txt"));
}

void TestStats::jsonNamesIt()
{
    const QString directory = dir.filePath("kinds");
    QDir(directory + "/json").removeRecursively();
    // The program runs inside the directory, so the path in the JSON is relative, just as -o gave
    // it.
    const QByteArray out = programOutput(OSTREL_SPLIT, {"-o", "json", "--stats", "--json", "cohort.vcf"}, directory);
    const QJsonObject json = QJsonDocument::fromJson(out).object();
    QCOMPARE(json.value("stats").toString(), QStringLiteral("json/stats.txt"));
    QVERIFY(QFile::exists(directory + "/json/stats.txt"));
    // A stats.txt left by the first run would fail the last check below.
    QDir(directory + "/json").removeRecursively();
    const QByteArray without = programOutput(OSTREL_SPLIT, {"-o", "json", "--json", "cohort.vcf"}, directory);
    // The key has to be there with a null value: a missing key, or output that is not JSON, reads
    // as undefined, for which isNull is false.
    QVERIFY(QJsonDocument::fromJson(without).object().value("stats").isNull());
    QVERIFY(!QFile::exists(directory + "/json/stats.txt"));
}

// multiqc FOLDER draws its per-sample plots from stats.txt.
void TestStats::multiqcReadsEverySample()
{
    const QString directory = dir.filePath("kinds");
    const FileContents files = splitInputKind(directory, {"plain", "cohort.vcf", false}, {"--stats"});
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    // The folder "out" is the one the split just filled, so that run has to come first. -f
    // replaces an older report instead of writing beside it.
    const QByteArray failed = programOutput("multiqc", {"-q", "-f", "-o", "report", "--data-format", "json", "out"},
                                            directory);
    QVERIFY2(!failed.startsWith("failed"), failed.constData());
    QFile data(directory + "/report/multiqc_data/multiqc_data.json");
    QVERIFY(data.open(QIODevice::ReadOnly));
    // Each lookup on a missing key gives an empty value, so a report of another shape ends in a
    // wrong size below rather than a crash.
    const QJsonObject plots = QJsonDocument::fromJson(data.readAll()).object().value("report_plot_data").toObject();
    QByteArrayList depths;
    for (const QByteArray &line : sections(files.value("stats.txt"), {"PSC"}).split('\n')) {
        // Fields 2 and 9 of a PSC row are the sample and its average depth. Going through a number
        // turns "12.0" into "12", the same form the plotted values get below.
        if (!line.isEmpty())
            depths.append(line.split('\t').value(2) + '=' + QByteArray::number(line.split('\t').value(9).toDouble()));
    }
    QCOMPARE(depths.size(), 6);
    for (const char *plot : {"bcftools-stats-sites", "bcftools-stats-tstv", "bcftools-stats-singletons"})
        QCOMPARE(plots.value(plot).toObject().value("samples").toArray().first().toArray().size(), 6);
    const QJsonObject depth = plots.value("bcftools-stats-depth").toObject();
    const QJsonArray names = depth.value("samples").toArray().first().toArray();
    const QJsonArray values = depth.value("datasets").toArray().first().toArray().first().toObject().value("data").toArray();
    QByteArrayList drawn;
    // Names and values are two arrays matched by place; comparing the joined texts catches a value
    // drawn under the wrong sample.
    for (qsizetype i = 0; i < names.size(); ++i)
        drawn.append(names.at(i).toString().toUtf8() + '=' + QByteArray::number(values.at(i).toDouble()));
    QCOMPARE(drawn, depths);
}

QTEST_GUILESS_MAIN(TestStats)
#include "tst_stats.moc"
