// Which samples and records ostrel-split writes: the same as `bcftools view`
// with the same options, on every kind of input it reads.

#include "inputkinds.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Contigs declared out of the data's order (1, 10, 2, as a lexical sort
// leaves them), deletions, END=, an insertion, ALTs that share bases with
// REF, a site without ALT, and a contig whose name holds colons.
const QByteArray cohort =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=1,length=1000>\n"
    "##contig=<ID=10,length=1000>\n"
    "##contig=<ID=2,length=1000>\n"
    "##contig=<ID=HLA-A*01:01:01:01,length=1000>\n"
    "##INFO=<ID=END,Number=1,Type=Integer,Description=\"End\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\n"
    "1\t90\tdel\tTTTT\tT\t.\t.\t.\tGT\t0/1\t0/0\n"
    "1\t100\ta\tA\tG\t.\t.\t.\tGT\t0/1\t0/0\n"
    "1\t110\tshared\tACG\tATT,A\t.\t.\t.\tGT\t1/2\t0/0\n"
    "1\t150\tins\tA\tATT\t.\t.\t.\tGT\t0/1\t0/0\n"
    "1\t160\tsv\tN\t<DEL>\t.\t.\tEND=220\tGT\t0/1\t0/0\n"
    "1\t200\tmnp\tAC\tGT\t.\t.\t.\tGT\t0/1\t0/0\n"
    "1\t300\tnoalt\tCCC\t.\t.\t.\t.\tGT\t0/0\t0/0\n"
    "1\t400\tendbefore\tCCC\tT\t.\t.\tEND=399\tGT\t0/1\t0/0\n"
    "2\t50\tb\tC\tT\t.\t.\t.\tGT\t0/1\t0/0\n"
    "2\t60\tc\tC\tT\t.\t.\t.\tGT\t0/1\t0/0\n"
    "10\t5\tten\tA\tG\t.\t.\t.\tGT\t0/1\t0/0\n"
    "HLA-A*01:01:01:01\t3\th1\tA\tG\t.\t.\t.\tGT\t0/1\t0/0\n"
    "HLA-A*01:01:01:01\t7\th2\tA\tG\t.\t.\t.\tGT\t0/1\t0/0\n";

// Values filters read: QUAL, FILTER, INFO and FORMAT numbers, missing ones,
// multi-allelic sites of several types, haploid calls and ./1.
const QByteArray filterCohort =
    "##fileformat=VCFv4.2\n"
    "##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
    "##FILTER=<ID=q10,Description=\"Low quality\">\n"
    "##contig=<ID=1,length=100000>\n"
    "##contig=<ID=2,length=100000>\n"
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##FORMAT=<ID=GQ,Number=1,Type=Integer,Description=\"Quality\">\n"
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Allelic depths\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\n"
    "1\t100\tsnp\tA\tG\t50\tPASS\tDP=12\tGT:DP:GQ:AD\t0/1:12:30:6,6\t0/0:8:10:8,0\t./.:.:.:.,.\n"
    "1\t200\tsnps\tA\tG,T\t20\tq10\tDP=5\tGT:DP:GQ:AD\t1/2:15:25:0,7,8\t0/2:9:.:5,.,4\t./1:11:22:.,5,6\n"
    "1\t300\tindel\tAT\tA\t.\t.\t.\tGT:DP:GQ:AD\t0|.:10:20:10,.\t1|1:.:30:0,12\t0/0:25:99:25,0\n"
    "1\t400\tmixed\tAC\tGT,A\t40\tPASS\tDP=30\tGT:DP:GQ:AD\t0/1:40:60:20,20,0\t0/2:10:20:5,.,5\t1/2:3:3:.\n"
    "2\t500\tmnp\tAC\tGT\t35\tq10\tDP=8\tGT:DP\t1/1:50\t0/1:.\t0/0:9\n"
    "2\t600\thaploid\tA\tC\t60\tPASS\tDP=100\tGT:DP:GQ\t1:30:50\t0:10:10\t.:.:.\n"
    "2\t700\tsv\tA\t<DEL>\t70\tPASS\tDP=3\tGT:DP:GQ\t0/1:11:21\t1/1:12:.\t0/0:.:30\n";

// Enough lines over two contigs, from a seeded generator, for each sample's
// compressed file to span several BGZF blocks: calls, depths and END= of
// many lengths, so lines end anywhere in a block.
QByteArray blockSpanningCohort(quint32 seed)
{
    // The seed fixes the sequence, so a failing run can be repeated with the same build. The draws
    // share one generator: adding, dropping or moving a bounded() call changes the text from there
    // on.
    QRandomGenerator numbers(seed);
    QByteArray vcf = "##fileformat=VCFv4.2\n##contig=<ID=1,length=10000000>\n##contig=<ID=2,length=10000000>\n"
                     "##INFO=<ID=END,Number=1,Type=Integer,Description=\"End\">\n"
                     "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                     "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
                     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\n";
    for (const char *contig : {"1", "2"}) {
        // Positions start again at 1 for each contig and grow by 1 to 1999 a line, since bounded()
        // leaves out its upper end. They stay sorted, which indexing needs, and 3000 lines reach
        // at most 1 + 3000 * 1999 = 5997001, within the declared length of 10000000.
        qint64 position = 1;
        for (int line = 0; line < 3000; ++line) {
            position += numbers.bounded(1, 2000);
            // About one line in five gets an END=, from POS to POS + 99999 and so never before its
            // own start; the others have a missing INFO.
            const QByteArray info = numbers.bounded(5) == 0
                ? "END=" + QByteArray::number(position + numbers.bounded(100000)) : QByteArray(".");
            // REF is one base repeated 1 to 30 times, which varies the line length. The IDs v0 to
            // v2999 come back on the second contig, so an ID alone does not identify a line of
            // this cohort.
            vcf += contig + QByteArray("\t") + QByteArray::number(position) + "\tv" + QByteArray::number(line)
                + "\t" + QByteArray(1 + numbers.bounded(30), "ACGT"[numbers.bounded(4)]) + "\tA\t.\tPASS\t" + info
                + "\tGT:DP";
            // One field for each of A, B and C in the column line; a change to one needs a change
            // to the other. The leading QByteArray matters: "01"[n] + "/1:" evaluated by itself
            // would add a char to a pointer. Depths run from 0 to 999999, so a field's length
            // changes from line to line.
            for (int sample = 0; sample < 3; ++sample)
                vcf += QByteArray("\t") + "01"[numbers.bounded(2)] + "/1:" + QByteArray::number(numbers.bounded(1000000));
            vcf += '\n';
        }
    }
    return vcf;
}

// The IDs of a VCF's data lines, comma-separated; with a sample's column
// (10: the first), each ID with its field there.
QByteArray idsOf(const QByteArray &vcf, int column = -1)
{
    QByteArrayList ids;
    for (const QByteArray &line : vcf.split('\n')) {
        const QByteArrayList fields = line.split('\t');
        // split() leaves an empty piece after the last newline, which would otherwise add an empty
        // ID. The column counts from zero, so callers pass 9 for the first sample: the cohort's
        // line at 1:100 gives "a" without a column and "a=0/1" with 9. value() returns an empty
        // array for a column the line lacks.
        if (!line.isEmpty() && !line.startsWith('#'))
            ids.append(column < 0 ? fields.value(2) : fields.value(2) + '=' + fields.value(column));
    }
    // The IDs stay in file order, so comparing two joined lists also shows a line that was moved
    // or written twice.
    return ids.join(',');
}

} // namespace

// The tests share one pattern: ask the reference tool once, reduce its output to something
// comparable, then run the splitter on each entry of inputKinds() and demand the same. One
// reference for the whole loop means that the kinds must also agree with one another.
class TestInputKinds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void choosesAsBcftools_data();
    void choosesAsBcftools();
    void choosesSamplesAsBcftools_data();
    void choosesSamplesAsBcftools();
    void filtersAsBcftools_data();
    void filtersAsBcftools();
    void writesLevelOneAsTools_data();
    void writesLevelOneAsTools();

private:
    // Shared by the tests and removed with the object. Rows leave their lists and outputs behind,
    // so a test that counts or compares a directory's files clears it first.
    QTemporaryDir dir;
};

// Runs once before the other slots; a failed check here stops the whole class, so the tests can
// rely on the inputs being there. The cohorts get separate directories because the inputs have the
// same names in each, tbi.vcf.gz among them.
void TestInputKinds::initTestCase()
{
    QVERIFY(dir.isValid());
    QCOMPARE(writeInputKinds(dir.path(), cohort), QByteArray());
    QVERIFY(QDir(dir.path()).mkdir("filters"));
    QCOMPARE(writeInputKinds(dir.filePath("filters"), filterCohort), QByteArray());
    QVERIFY(QDir(dir.path()).mkdir("levelone"));
    QCOMPARE(writeInputKinds(dir.filePath("levelone"), blockSpanningCohort(1)), QByteArray());
}

void TestInputKinds::choosesAsBcftools_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("listName");  // a regions or targets file the options name
    QTest::addColumn<QByteArray>("list");
    // Where bcftools cannot tell (it reads no contig name with colons), the
    // IDs by hand; empty: what bcftools view chooses.
    QTest::addColumn<QByteArray>("ids");

    // An empty list of IDs means "ask bcftools", so a row with hand-written IDs cannot use it to
    // expect no records.
    const QByteArray none;
    // The deletion at 90 has the REF TTTT and so covers 90 to 93: it touches 1:93 although its POS
    // does not. The next row asks by POS, where nothing starts at 93 and no line is chosen.
    QTest::newRow("a deletion reaching into a region") << QStringList{"-r", "1:93"} << QString() << none << none;
    QTest::newRow("a deletion, by POS alone")
        << QStringList{"-r", "1:93", "--regions-overlap", "0"} << QString() << none << none;
    // The record at 160 has a REF of one base; its END=220 is what carries it over 170-180.
    QTest::newRow("END reaching into a region") << QStringList{"-r", "1:170-180"} << QString() << none << none;
    // Here END=399 lies before POS 400, so the record's reach has to come from its REF CCC, which
    // covers 400 to 402.
    QTest::newRow("END before POS, REF counts") << QStringList{"-r", "1:401-402"} << QString() << none << none;
    QTest::newRow("one position, then to the end")
        << QStringList{"-r", "1:200,2:55-"} << QString() << none << none;
    QTest::newRow("an insertion, as a variant")
        << QStringList{"-r", "1:150", "--regions-overlap", "variant"} << QString() << none << none;
    QTest::newRow("an insertion, between two positions")
        << QStringList{"-r", "1:150-151", "--regions-overlap", "2"} << QString() << none << none;
    // The new bases sit between 150 and 151. Region 149-150 holds the base before them and 151-152
    // the one after, but neither holds both, unlike the single region of the row above.
    QTest::newRow("an insertion, between adjacent regions")
        << QStringList{"-r", "1:149-150,1:151-152", "--regions-overlap", "2"} << QString() << none << none;
    // At 110 REF ACG has the ALTs ATT and A. Both begin with REF's A, so base 110 is unchanged by
    // either, while 112 lies in the changed part.
    QTest::newRow("bases every ALT shares with REF")
        << QStringList{"-r", "1:110,1:112", "--regions-overlap", "2"} << QString() << none << none;
    QTest::newRow("no ALT, as a variant")
        << QStringList{"-r", "1:300-302", "--regions-overlap", "variant"} << QString() << none << none;
    // The record at 100 lies in both 90-100 and 95-160, and the deletion at 90 is met by 90-100
    // and by 93. Reading region by region without merging would write them twice.
    QTest::newRow("overlapping regions, each line once")
        << QStringList{"-r", "1:90-100,1:95-160,1:93,1:210"} << QString() << none << none;
    QTest::newRow("contigs in the input's order, not the header's")
        << QStringList{"-r", "1,2,10"} << QString() << none << none;
    QTest::newRow("an absent contig") << QStringList{"-r", "7,2"} << QString() << none << none;
    // 89-90 is position 90 and 199-200 is position 200, while 150-150 spans no base at all. Read
    // as 1-based, the middle line would name the insertion's position, 150.
    QTest::newRow("BED, 0-based and half-open")
        << QStringList{"-R", "r.bed"} << "r.bed" << QByteArray("1\t89\t90\n1\t150\t150\n1\t199\t200\n") << none;
    QTest::newRow("BED, compressed") << QStringList{"-R", "r.bed.gz"} << "r.bed.gz"
                                      << gzipped("1\t89\t90\n2\t59\t60\n") << none;
    QTest::newRow("CHR and POS") << QStringList{"-R", "two.tsv"} << "two.tsv" << QByteArray("1\t93\n2\t50\n") << none;
    // By POS, the deletion at 90 stays out of 91-160 although its bases reach 93. The list also
    // has a comment line first and a fourth column that is no part of the region.
    QTest::newRow("CHR, FROM, TO and more, a comment, by POS alone")
        << QStringList{"--regions-file", "three.tsv", "--regions-overlap", "pos"} << "three.tsv"
        << QByteArray("# CHR\tFROM\tTO\n1\t91\t160\tname\n10\t1\t9\tname\n") << none;
    QTest::newRow("targets, by POS") << QStringList{"-t", "1:93,1:90,2:55-"} << QString() << none << none;
    QTest::newRow("targets, by record") << QStringList{"-t", "1:93", "--targets-overlap", "1"} << QString() << none << none;
    // The caret stands once, before the list, and turns round the whole of it: the lines starting
    // in 1:90-150 go, and so does contig 10.
    QTest::newRow("targets left out") << QStringList{"-t", "^1:90-150,10"} << QString() << none << none;
    QTest::newRow("targets from a file, left out, by record")
        << QStringList{"-T", "^two.tsv", "--targets-overlap", "record"} << "two.tsv"
        << QByteArray("1\t93\n2\t50\n") << none;
    // Regions choose first and targets then remove: of contigs 1 and 2, the lines starting from
    // 100 to 200 are left out, the one at exactly 200 included.
    QTest::newRow("regions and targets together")
        << QStringList{"-r", "1,2", "-t", "^1:100-200"} << QString() << none << none;
    // The name ends in ":01", which a split at the last colon would take for a position. The whole
    // text has to be tried as a contig name as well.
    QTest::newRow("a contig named with colons") << QStringList{"-r", "HLA-A*01:01:01:01"} << QString() << none
                                                << QByteArray("h1,h2");
    QTest::newRow("a contig with colons, in braces")
        << QStringList{"-r", "{HLA-A*01:01:01:01}:4-9"} << QString() << none << QByteArray("h2");
    // Here the last colon does part name and position: 7 is h2's POS, and h1 at 3 stays out.
    QTest::newRow("targets, a contig named with colons")
        << QStringList{"-t", "HLA-A*01:01:01:01:7"} << QString() << none << QByteArray("h2");
}

// Sample A's file holds exactly the records bcftools view -s A chooses, on
// every kind of input, read whole or through its index.
void TestInputKinds::choosesAsBcftools()
{
    QFETCH(QStringList, options);
    QFETCH(QString, listName);
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, ids);

    // The options give the list by its bare name, which works because bcftools is run in
    // dir.path(). A caret in the option is not part of the name, so listName holds it without one.
    if (!listName.isEmpty())
        writeFile(dir.filePath(listName), list);
    if (ids.isEmpty()) {
        const QByteArray chosen =
            programOutput(BCFTOOLS, QStringList{"view", "-H", "-s", "A"} + options + QStringList{"tbi.vcf.gz"}, dir.path());
        // A failed run comes back as text beginning with "failed". Unchecked, it would be parsed
        // as VCF lines and give a misleading list of IDs.
        QVERIFY2(!chosen.startsWith("failed"), chosen.constData());
        ids = idsOf(chosen);
    }
    for (const InputKind &kind : inputKinds()) {
        const FileContents files = splitInputKind(dir.path(), kind, QStringList{"-s", "A"} + options);
        QVERIFY2(!files.contains("failed"), files.value("failed").constData());
        // Checks the set of files before the contents: -s A must give A's file and no file for B.
        QCOMPARE(files.keys(), QByteArrayList{"A.vcf"});
        QVERIFY2(idsOf(files.value("A.vcf")) == ids,
                 qPrintable(QStringLiteral("%1: %2, not %3").arg(kind.name, idsOf(files.value("A.vcf")), ids)));
    }
}

void TestInputKinds::choosesSamplesAsBcftools_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArrayList>("samples");  // that get a file
    // Kept apart from the options because the reference applies it in a second step, after the
    // sample has been cut out.
    QTest::addColumn<QStringList>("filter");      // -i or -e, applied to each sample's file

    const QStringList none;
    QTest::newRow("all") << none << QByteArrayList{"A", "B"} << none;
    QTest::newRow("one") << QStringList{"-s", "B"} << QByteArrayList{"B"} << none;
    QTest::newRow("all but one") << QStringList{"--samples", "^A"} << QByteArrayList{"B"} << none;
    QTest::newRow("from a file") << QStringList{"-S", "chosen.txt"} << QByteArrayList{"A"} << none;
    QTest::newRow("with regions") << QStringList{"-s", "A,B", "-r", "1:150-250,10"} << QByteArrayList{"A", "B"}
                                  << none;
    // B is 0/0 on all the cohort's lines, so the expression leaves it no record. Its file is still
    // expected, with nothing after the header.
    QTest::newRow("lines a sample carries") << none << QByteArrayList{"A", "B"} << QStringList{"-i", "GT=\"alt\""};
    QTest::newRow("hom-ref lines left out, with regions") << QStringList{"-r", "1,2"} << QByteArrayList{"A", "B"}
                                                          << QStringList{"-e", "GT=\"RR\""};
}

// Each sample's file holds its column of bcftools view -s SAMPLE with the same
// regions, filtered as the sample alone, record for record, on every kind of
// input.
void TestInputKinds::choosesSamplesAsBcftools()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArrayList, samples);
    QFETCH(QStringList, filter);

    writeFile(dir.filePath("chosen.txt"), "A\n");
    const qsizetype regions = options.indexOf("-r");
    FileContents expected;
    for (const QByteArray &sample : samples) {
        // Just "-r" and the value after it are handed to the reference; the loop itself picks the
        // sample. A row that spelt the option --regions would not have its regions passed on here.
        const QStringList selection = regions < 0 ? QStringList() : options.mid(regions, 2);
        // Two runs on purpose: alone.bcf holds a single sample, so the expression in the second
        // run cannot be met by another sample's genotype. The file is overwritten for each sample.
        const QByteArray alone = programOutput(
            BCFTOOLS, QStringList{"view", "-Ob", "-o", "alone.bcf", "-s", sample} + selection + QStringList{"tbi.vcf.gz"},
            dir.path());
        QVERIFY2(!alone.startsWith("failed"), alone.constData());
        const QByteArray chosen =
            programOutput(BCFTOOLS, QStringList{"view", "-H"} + filter + QStringList{"alone.bcf"}, dir.path());
        QVERIFY2(!chosen.startsWith("failed"), chosen.constData());
        expected.insert(sample + ".vcf", idsOf(chosen, 9));
    }
    for (const InputKind &kind : inputKinds()) {
        FileContents files = splitInputKind(dir.path(), kind, options + filter);
        QVERIFY2(!files.contains("failed"), files.value("failed").constData());
        for (auto file = files.begin(); file != files.end(); ++file)
            *file = idsOf(*file, 9);
        // Compares names and contents together, so a missing or an extra sample file fails as well
        // as a wrong record.
        QVERIFY2(files == expected, kind.name);
    }
}

void TestInputKinds::filtersAsBcftools_data()
{
    QTest::addColumn<QStringList>("options");

    // Several values sit on a limit, where > and >= part: A's record at 1:300 has DP 10 and GQ 20,
    // exactly what the second expression asks for. Others are missing, such as B's GQ at 1:200,
    // which -i and -e must both treat as bcftools does.
    for (const char *expression : {"GT=\"alt\"", "FMT/DP>=10 & GQ>=20", "QUAL>30", "FILTER=\"PASS\"", "INFO/DP>10",
                                   "FMT/DP>=10 & GT=\"alt\"", "FMT/AD[*:1]>=5 | GT=\"mis\""}) {
        for (const char *option : {"-i", "-e"})
            QTest::addRow("%s %s", option, expression) << QStringList{option, expression};
    }
    QTest::newRow("-i with regions") << QStringList{"-i", "FMT/DP>=10 & GT=\"alt\"", "-r", "1:150-400,2"};
}

// The files of bcftools +split with the same expression (read from the plain
// VCF), column line and records, on every kind of input.
void TestInputKinds::filtersAsBcftools()
{
    QFETCH(QStringList, options);

    const QString directory = dir.filePath("filters");
    // The directory outlives a row, and files left by an earlier one would be read as part of this
    // reference.
    QDir(directory + "/theirs").removeRecursively();
    const QByteArray theirs =
        programOutput(BCFTOOLS, QStringList{"+split", "-o", "theirs"} + options + QStringList{"tbi.vcf.gz"}, directory);
    QVERIFY2(!theirs.startsWith("failed"), theirs.constData());
    FileContents expected = readDirectory(directory + "/theirs");
    for (auto file = expected.begin(); file != expected.end(); ++file)
        *file = idsOf(*file, 9);
    // One file for each of the three samples. Without this count, two empty sets would compare
    // equal and the test would prove nothing.
    QCOMPARE(expected.size(), 3);
    for (const InputKind &kind : inputKinds()) {
        FileContents files = splitInputKind(directory, kind, options);
        QVERIFY2(!files.contains("failed"), files.value("failed").constData());
        for (auto file = files.begin(); file != files.end(); ++file)
            *file = idsOf(*file, 9);
        QVERIFY2(files == expected, kind.name);
    }
}

void TestInputKinds::writesLevelOneAsTools_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<bool>("csi");
    // KindRows supplies the kind, so just the csi column is given here. The name keeps the two
    // sets of rows apart.
    KindRows("tbi") << false;
    KindRows("csi") << true;
}

// -O z1's files (ISA-L's deflate where the build has it) pass bgzip -t, hold
// what -O v writes and come with the index tabix makes of them, on every
// kind of input.
void TestInputKinds::writesLevelOneAsTools()
{
    QFETCH(InputKind, kind);
    QFETCH(bool, csi);

    const QString directory = dir.filePath("levelone");
    const FileContents plain = splitInputKind(directory, kind, {});
    QVERIFY2(!plain.contains("failed"), plain.value("failed").constData());
    QCOMPARE(plain.size(), 3);
    QDir(directory + "/z1").removeRecursively();
    const QStringList index = csi ? QStringList{"--index", "csi"} : QStringList();
    const QByteArray run = splitOutputOn(directory, kind, QStringList{"-q", "-O", "z1", "-o", "z1"} + index);
    QVERIFY2(!run.startsWith("failed"), run.constData());
    // Three samples with a compressed file and an index each make six files; a missing index or a
    // stray temporary file changes the count.
    QCOMPARE(readDirectory(directory + "/z1").size(), 2 * plain.size());
    // tabix indexes a copy, because running it on the original would overwrite the very index
    // under test. An index stores offsets into the compressed blocks, so the copy must have the
    // same bytes, not just the same lines.
    const QString copy = directory + "/copy.vcf.gz";
    const QString indexSuffix = csi ? ".csi" : ".tbi";
    for (auto file = plain.begin(); file != plain.end(); ++file) {
        const QString path = directory + "/z1/" + QFile::decodeName(file.key()) + ".gz";
        QCOMPARE(programOutput(BGZIP, {"-t", path}), QByteArray());
        QCOMPARE(readBgzfFile(QFile::encodeName(path)), file.value());
        // QFile::copy() does not replace an existing file, so the previous sample's copy has to go
        // first. Its index stays, and tabix's -f overwrites that.
        QFile::remove(copy);
        QVERIFY(QFile::copy(path, copy));
        const QStringList tabixOptions = csi ? QStringList{"-f", "-C", "-p", "vcf"} : QStringList{"-f", "-p", "vcf"};
        const QByteArray tabix = programOutput(TABIX, tabixOptions + QStringList{copy});
        QVERIFY2(tabix.isEmpty(), tabix.constData());
        // Both index formats are BGZF-compressed themselves. Comparing them unpacked leaves out
        // differences in how the index was compressed and keeps those in what it says.
        QCOMPARE(readBgzfFile(QFile::encodeName(path + indexSuffix)),
                 readBgzfFile(QFile::encodeName(copy + indexSuffix)));
    }
}

// Needs no display: the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(TestInputKinds)
#include "tst_inputkinds.moc"
