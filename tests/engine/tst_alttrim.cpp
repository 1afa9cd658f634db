// -a: each file's lines as bcftools view -s SAMPLES -a -I writes them.

#include "randomcohorts.h"
#include "inputkinds.h"
#include "memoryfilesystem.h"
#include "splittesting.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray header =
    "##fileformat=VCFv4.2\n"
    "##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
    "##contig=<ID=1,length=1000>\n"
    "##INFO=<ID=AC,Number=A,Type=Integer,Description=\"Count\">\n"
    "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Frequency\">\n"
    "##INFO=<ID=RC,Number=R,Type=Integer,Description=\"Per allele\">\n"
    "##INFO=<ID=GL,Number=G,Type=Integer,Description=\"Per genotype\">\n"
    "##INFO=<ID=TA,Number=A,Type=String,Description=\"Text, per ALT\">\n"
    "##INFO=<ID=DB,Number=0,Type=Flag,Description=\"Flag\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Depths\">\n"
    "##FORMAT=<ID=AF,Number=A,Type=Float,Description=\"Fractions\">\n"
    "##FORMAT=<ID=PL,Number=G,Type=Integer,Description=\"Likelihoods\">\n"
    "##FORMAT=<ID=TG,Number=G,Type=String,Description=\"Text, per genotype\">\n"
    "##FORMAT=<ID=TX,Number=A,Type=String,Description=\"Text, per ALT\">\n"
    "##FORMAT=<ID=TR,Number=R,Type=String,Description=\"Text, per allele\">\n"
    "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\tD\n";

// A carries the 2nd ALT only, B none, C all, D one beside a missing allele.
const QByteArray multiAllelic =
    "1\t100\tm2\tA\tC,G\t50\tPASS\tAC=3,2;AF=0.375,0.25;RC=3,3,2;GL=0,1,2,3,4,5;TA=x,y;DB\tGT:AD:AF:PL:TG:DP\t"
    "0/2:5,0,4:0,0.5:0,10,20,30,40,50:a,b,c,d,e,f:9\t0/0:7,0,0:0,0:0,1,2,3,4,5:a,b,c,d,e,f:7\t"
    "1/2:1,3,3:0.5,0.5:5,4,3,2,1,0:u,v,w,x,y,z:7\t./1:.:.:.:.:3\n"
    "1\t110\tm3\tA\tC,G,T\t50\tPASS\tAC=1,2,1;RC=1,2,3,4\tGT:AD:PL\t2/3:0,0,2,2:0,1,2,3,4,5,6,7,8,9\t"
    "0/0:4,0,0,0:0,1,2,3,4,5,6,7,8,9\t1/2:0,2,2,0:9,8,7,6,5,4,3,2,1,0\t3/3:0,0,0,4:0,1,2,3,4,5,6,7,8,9\n";
const QByteArray starAndNonRef =
    "1\t200\tstar\tA\tC,*,<NON_REF>\t40\tPASS\tAC=1,1,0\tGT:AD:PL\t0/2:3,0,2,0:0,1,2,3,4,5,6,7,8,9\t"
    "0/0:5,0,0,1:0,1,2,3,4,5,6,7,8,9\t1/1:0,4,0,0:9,8,7,6,5,4,3,2,1,0\t0/3:2,0,0,2:0,1,2,3,4,5,6,7,8,9\n";
// Haploid (A and B), diploid (C) and a haploid missing call (D); texts per
// genotype only where all are haploid (bcftools fails on a group of
// haploid and diploid texts, and on a text's "." beside another value).
const QByteArray ploidy =
    "1\t300\thap\tA\tC,G,T\t30\tPASS\tGL=0,1,2,3,4,5,6,7,8,9\tGT:PL\t2:0,5,1,9\t0:0,1,2,3\t"
    "1/3:0,1,2,3,4,5,6,7,8,9\t.:.\n"
    "1\t305\thaptext\tA\tC,G,T\t30\tPASS\t.\tGT:TG\t2:p,q,r,s\t0:p,q,r,s\t3:p,q,r,s\t.:p,q,r,s\n"
    "1\t310\thap2\tA\tC,G\t30\tPASS\tAC=1,1\tGT:AD:PL\t1:2,3,4:0,1,2\t2:2,3,4:3,4,5\t0/2:2,3,4:0,1,2,3,4,5\t"
    "0:1,1,1:6,7,8\n";
const QByteArray missingCalls =
    "1\t400\tmiss\tA\tC,G\t20\tPASS\tAC=1,1\tGT:AD\t./1:.,2,0\t.|2:1,.,3\t./.:.\t.:.\n";
// Missing values and samples with fewer values than their Number asks.
const QByteArray fewValues =
    "1\t500\tfew\tA\tC,G,T\t20\tPASS\tAC=.;RC=1,.,3,4;TA=.\tGT:AD:AF:PL\t0/3:1,2:.:0,1\t"
    "0/1:.,.,.,.:0.5,.,.:0,1,2\t1/1:4:.:.\t0/0:1,2,3,4:0.5,0.25,0.125:0,1,2,3,4,5,6,7,8,9\n"
    "1\t510\tone\tA\tC,G\t10\tPASS\t.\tGT:AF\t0/0:.\t0/0:.\t0/1:.\t1/1:.\n"
    "1\t520\tshort\tA\tC,G\t10\tPASS\tTA=.,y\tGT:AD:DP\t0/0\t0/2:1,2,3\t1/1:2,2,2:5\t0/1:3\n";
// Texts per ALT and per allele that every sample misses: bcftools reads
// "." as the first place's value, which stays with REF (R) or the first ALT
// (A), and goes with the first ALT.
const QByteArray missingTexts =
    "1\t550\tdots\tA\tC,G\t10\tPASS\t.\tGT:TX:TR:TG\t1|1:.:.:.\t0/0:.:.:.\t2/2:.:.:.\t0/1:.:.:.\n"
    "1\t560\tdot\tA\tC\t10\tPASS\t.\tGT:TR:TX\t0/1:.:.\t0/0:.:.\t./.:.:.\t1:.:.\n";
const QByteArray nobodyCarries =
    "1\t600\tnone\tA\tC\t10\tPASS\tAC=0;AF=0;RC=5,0\tGT:AD:AF:PL\t0/0:5,0:0:0,10,100\t0/0:3,0:0:0,9,90\t"
    "./.:.:.:.\t0|0:1,0:0:0,3,30\n";
const QByteArray untouched =
    "1\t700\tkeep\tG\tT\t99\tPASS\tAC=6\tGT:AD\t0/1:3,3\t1/1:0,5\t0/1:2,2\t0|1:1,1\n"
    "1\t800\tref\tA\t.\t.\t.\t.\tGT\t0/0\t0/0\t0/0\t0/0\n"
    "1\t900\tnogt\tA\tC\t.\t.\tAC=1\tDP\t3\t4\t5\t6\n";

// bcftools writes floats its own way (0.250 as 0.25): an input written so
// is compared after bcftools has read both.
const QByteArray ownFloats =
    "1\t1000\tfloats\tA\tC,G\t50\tPASS\tAF=0.250,0.50\tGT:AF\t0/2:0.10,0.250\t0/1:1.0e-1,.\t0/0:.,.\t1/1:0,0\n";

// bcftools reads a sample's file alone with fewer values in a sample than the line's others.
const QByteArray wholeCohorts =
    multiAllelic + starAndNonRef + ploidy + missingCalls + missingTexts + nobodyCarries + untouched;
const QByteArray allCohorts =
    multiAllelic + starAndNonRef + ploidy + missingCalls + fewValues + missingTexts + nobodyCarries + untouched;

const QByteArray groups = "A,B\t-\tAB\nC,D\t-\tCD\nB,C\t-\tBC\nA,D\t-\tAD\n";

} // namespace

class TestAltTrim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void trimsAsBcftools_data();
    void trimsAsBcftools();
    void trimsAfterOtherOptions_data();
    void trimsAfterOtherOptions();
    void trimsEveryInputKind();
    void trimsRandomCohortsAsBcftools_data();
    void trimsRandomCohortsAsBcftools();
    void sameBytesForAnyThreadCount_data();
    void sameBytesForAnyThreadCount();
    void stopsWithWholeLines_data();
    void stopsWithWholeLines();

private:
    // bcftools view -I -a of input, its samples chosen with -s when given.
    QByteArray bcftoolsTrims(const QString &input, const QString &samples);

    QTemporaryDir dir;
};

void TestAltTrim::init()
{
    QVERIFY(dir.isValid());
    writeFile(dir.filePath("groups.txt"), groups);
}

QByteArray TestAltTrim::bcftoolsTrims(const QString &input, const QString &samples)
{
    QStringList arguments{"view", "--no-version", "-I", "-a"};
    if (!samples.isEmpty())
        arguments << "-s" << samples;
    return programOutput(BCFTOOLS, arguments << input, dir.path());
}

void TestAltTrim::trimsAsBcftools_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QStringList>("options");
    // The input is written as bcftools writes it: the files equal its output byte for byte.
    QTest::addColumn<bool>("asWritten");

    const QStringList groupFiles{"-S", "groups.txt"};
    QTest::newRow("multi-allelic sites") << multiAllelic << QStringList() << true;
    QTest::newRow("multi-allelic sites, groups") << multiAllelic << groupFiles << true;
    QTest::newRow("* and <NON_REF>") << starAndNonRef << QStringList() << true;
    QTest::newRow("* and <NON_REF>, groups") << starAndNonRef << groupFiles << true;
    QTest::newRow("haploid and mixed ploidy") << ploidy << QStringList() << true;
    QTest::newRow("haploid and mixed ploidy, groups") << ploidy << groupFiles << true;
    QTest::newRow("missing and partial genotypes") << missingCalls << QStringList() << true;
    QTest::newRow("missing and partial genotypes, groups") << missingCalls << groupFiles << true;
    QTest::newRow("missing and fewer values") << fewValues << QStringList() << false;
    QTest::newRow("missing and fewer values, groups") << fewValues << groupFiles << false;
    QTest::newRow("missing texts") << missingTexts << QStringList() << true;
    QTest::newRow("missing texts, groups") << missingTexts << groupFiles << true;
    QTest::newRow("a site no sample carries") << nobodyCarries << QStringList() << true;
    QTest::newRow("a site no sample carries, groups") << nobodyCarries << groupFiles << true;
    QTest::newRow("nothing to trim") << untouched << QStringList() << true;
    QTest::newRow("floats as the input writes them") << ownFloats << QStringList() << false;
    QTest::newRow("all together, two threads") << allCohorts << QStringList{"-@", "2"} << false;
}

// Each file equals bcftools view -s ITS_SAMPLES -a -I of the input: byte for
// byte where the input is written as bcftools writes VCF, else once bcftools
// has read the file (so its floats and its missing subfields are bcftools').
void TestAltTrim::trimsAsBcftools()
{
    QFETCH(QByteArray, lines);
    QFETCH(QStringList, options);
    QFETCH(bool, asWritten);

    writeFile(dir.filePath("cohort.vcf"), header + lines);
    const FileContents files = splitInputKind(dir.path(), inputKinds()[0], options + QStringList{"-a"});
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    QCOMPARE(files.size(), 4);
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QByteArray expected = bcftoolsTrims("cohort.vcf", samplesOnColumnLine(*file).join(','));
        QVERIFY2(!expected.startsWith("failed"), expected.constData());
        if (asWritten)
            QCOMPARE(*file, expected);
        QCOMPARE(asBcftoolsReads(dir.path(), *file), expected);
    }
}

void TestAltTrim::trimsAfterOtherOptions_data()
{
    QTest::addColumn<QStringList>("options");

    QTest::newRow("--alt-only") << QStringList{"--alt-only"};
    QTest::newRow("--alt-only, groups") << QStringList{"--alt-only", "-S", "groups.txt"};
    QTest::newRow("kept tags") << QStringList{"-k", "INFO/AC,RC,FMT/GT,AD,PL"};
    QTest::newRow("kept tags without GT") << QStringList{"-k", "INFO,FMT/AD,PL"};
    QTest::newRow("-i") << QStringList{"-i", "INFO/AC>1"};
    QTest::newRow("-e, groups") << QStringList{"-e", "GT=\"RR\"", "-S", "groups.txt"};
    QTest::newRow("regions") << QStringList{"-r", "1:150-550"};
    QTest::newRow("three threads") << QStringList{"-@", "3"};
}

// With other options, each file is what bcftools view -a -I makes of the
// file those options give without -a: they choose the lines and tags, then
// the ALTs are trimmed.
void TestAltTrim::trimsAfterOtherOptions()
{
    QFETCH(QStringList, options);

    writeFile(dir.filePath("cohort.vcf"), header + wholeCohorts);
    const FileContents untrimmed = splitInputKind(dir.path(), inputKinds()[0], options);
    QVERIFY2(!untrimmed.contains("failed"), untrimmed.value("failed").constData());
    const FileContents files = splitInputKind(dir.path(), inputKinds()[0], options + QStringList{"-a"});
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    QCOMPARE(files.keys(), untrimmed.keys());
    for (auto file = untrimmed.begin(); file != untrimmed.end(); ++file) {
        writeFile(dir.filePath("untrimmed.vcf"), *file);
        const QByteArray expected = bcftoolsTrims("untrimmed.vcf", QString());
        QVERIFY2(!expected.startsWith("failed"), expected.constData());
        QCOMPARE(asBcftoolsReads(dir.path(), files.value(file.key())), expected);
    }
}

// The cohorts on every kind of input: each sample's file as bcftools trims it.
void TestAltTrim::trimsEveryInputKind()
{
    const QByteArray failed = writeInputKinds(dir.path(), header + allCohorts);
    QVERIFY2(failed.isEmpty(), failed.constData());
    FileContents expected;
    for (const char *sample : {"A", "B", "C", "D"})
        expected.insert(sample + QByteArray(".vcf"), bcftoolsTrims("cohort.vcf", sample));
    for (const InputKind &kind : inputKinds()) {
        const FileContents files = splitAsBcftoolsReads(dir.path(), kind, {"--trim-alt-alleles"});
        QVERIFY2(!files.contains("failed"), files.value("failed").constData());
        QVERIFY2(files == expected, kind.name);
    }
}

void TestAltTrim::trimsRandomCohortsAsBcftools_data()
{
    QTest::addColumn<quint32>("seed");

    for (const quint32 seed : {1u, 2u, 3u, 4u})
        QTest::addRow("seed %u", seed) << seed;
}

// Random cohorts on every kind of input: each sample's file byte for byte
// as bcftools view -s SAMPLE -a -I writes it (the cohorts' floats are
// written as bcftools writes them).
void TestAltTrim::trimsRandomCohortsAsBcftools()
{
    QFETCH(quint32, seed);

    CohortShape shape;
    shape.seed = seed;
    const QByteArray failed = writeInputKinds(dir.path(), randomCohort(shape));
    QVERIFY2(failed.isEmpty(), failed.constData());
    FileContents expected;
    for (const char *sample : {"A", "B", "C", "D"}) {
        expected.insert(sample + QByteArray(".vcf"), bcftoolsTrims("cohort.vcf", sample));
        QVERIFY2(!expected.last().startsWith("failed"), expected.last().constData());
    }
    for (const InputKind &kind : inputKinds()) {
        const FileContents files = splitInputKind(dir.path(), kind, {"-a"});
        QVERIFY2(!files.contains("failed"), files.value("failed").constData());
        QCOMPARE(files.keys(), expected.keys());
        for (auto file = files.begin(); file != files.end(); ++file)
            QVERIFY2(*file == expected.value(file.key()), kind.name + (", " + file.key()));
    }
}

void TestAltTrim::sameBytesForAnyThreadCount_data()
{
    QTest::addColumn<QStringList>("options");

    QTest::newRow("samples") << QStringList();
    QTest::newRow("groups, kept tags") << QStringList{"-S", "groups.txt", "-k", "INFO/AC,FMT/GT,AD"};
}

void TestAltTrim::sameBytesForAnyThreadCount()
{
    QFETCH(QStringList, options);

    writeFile(dir.filePath("cohort.vcf"), header + allCohorts + ownFloats);
    const FileContents one = splitInputKind(dir.path(), inputKinds()[0], options + QStringList{"-a", "-@", "1"});
    QVERIFY2(!one.contains("failed"), one.value("failed").constData());
    for (const char *threads : {"2", "3", "4"})
        QCOMPARE(splitInputKind(dir.path(), inputKinds()[0], options + QStringList{"-a", "-@", threads}), one);
}

namespace {

// The files of an in-memory run of the cohorts with -a, stopped at the
// stopAt-th question when stopAt > 0.
QMap<QByteArray, QByteArray> trimmedInMemory(int stopAt, int maxOpen, SplitOutcome &outcome)
{
    MemoryFileSystem fileSystem;
    fileSystem.files.insert("/mem/in.vcf", header + allCohorts);
    RunObserver observer;
    int asked = 0;
    observer.onStopRequest = [&asked, stopAt] { return stopAt > 0 && ++asked >= stopAt; };
    SplitLimits settings;
    settings.fileSystem = &fileSystem;
    settings.chunkSize = 64;
    settings.maxOpenSamples = maxOpen;
    SplitRequest request;
    request.output.format = OutputFiles::Format::Plain;
    request.rewrite.trimAltAlleles = true;
    outcome = runSplit("/mem/in.vcf", QByteArray(), observer, request, settings);
    return fileSystem.filesIn("/mem/in.vcf_samples");
}

qsizetype dataLines(const QByteArray &vcf)
{
    return vcf.count('\n') - header.count('\n');
}

} // namespace

void TestAltTrim::stopsWithWholeLines_data()
{
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<int>("maxOpen");

    QTest::newRow("at the third line") << 3 << 0;
    QTest::newRow("at the ninth line, one file a pass") << 9 << 1;
}

// A stop leaves each file with the first lines of the complete run's file,
// trimmed as there: all of them, those of the lines read, or none.
void TestAltTrim::stopsWithWholeLines()
{
    QFETCH(int, stopAt);
    QFETCH(int, maxOpen);

    SplitOutcome whole;
    const QMap<QByteArray, QByteArray> complete = trimmedInMemory(0, maxOpen, whole);
    QCOMPARE(whole.status, SplitOutcome::Status::Done);
    SplitOutcome outcome;
    const QMap<QByteArray, QByteArray> files = trimmedInMemory(stopAt, maxOpen, outcome);
    QCOMPARE(outcome.status, SplitOutcome::Status::Stopped);
    QVERIFY(outcome.atStop.partial > 0 && outcome.atStop.partialLines > 0);
    QCOMPARE(files.keys(), complete.keys());
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QByteArray &all = complete.value(file.key());
        const qsizetype lines = dataLines(*file);
        QVERIFY2(lines == dataLines(all) || lines == outcome.atStop.partialLines || lines == 0, file.key().constData());
        QVERIFY2(all.startsWith(*file), file.key().constData());
    }
}

QTEST_GUILESS_MAIN(TestAltTrim)
#include "tst_alttrim.moc"
