// Which samples and records ostrel-split writes: the same as `bcftools view`
// with the same options, on every kind of input it reads.

#include "splittesting.h"

#include <QDir>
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

using Kind = InputKind;
const auto &kinds = inputKinds;

// The IDs of a VCF's data lines, comma-separated; with a sample's column
// (10: the first), each ID with its field there.
QByteArray idsOf(const QByteArray &vcf, int column = -1)
{
    QByteArrayList ids;
    for (const QByteArray &line : vcf.split('\n')) {
        const QByteArrayList fields = line.split('\t');
        if (!line.isEmpty() && !line.startsWith('#'))
            ids.append(column < 0 ? fields.value(2) : fields.value(2) + '=' + fields.value(column));
    }
    return ids.join(',');
}

// ostrel-split's files from kind with options, or a failure's text.
FileContents splitKind(const QString &directory, const Kind &kind, const QStringList &options)
{
    QDir(directory + "/out").removeRecursively();
    const QStringList arguments = QStringList{"-q", "-Ov", "-o", "out"} + options
        + QStringList{kind.pipe ? QStringLiteral("-") : QString::fromLatin1(kind.file)};
    const QByteArray out =
        programOutput(OSTREL_SPLIT, arguments, directory, kind.pipe ? directory + '/' + kind.file : QString());
    if (out.startsWith("failed"))
        return {{"failed", kind.name + QByteArray(": ") + out}};
    return readDirectory(directory + "/out");
}

} // namespace

class TestInputKinds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void choosesAsBcftools_data();
    void choosesAsBcftools();
    void choosesSamplesAsBcftools_data();
    void choosesSamplesAsBcftools();

private:
    QTemporaryDir dir;
};

void TestInputKinds::initTestCase()
{
    QVERIFY(dir.isValid());
    QCOMPARE(writeInputKinds(dir.path(), cohort), QByteArray());
}

void TestInputKinds::choosesAsBcftools_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("listName");  // a regions or targets file the options name
    QTest::addColumn<QByteArray>("list");
    // Where bcftools cannot tell (it reads no contig name with colons), the
    // IDs by hand; empty: what bcftools view chooses.
    QTest::addColumn<QByteArray>("ids");

    const QByteArray none;
    QTest::newRow("a deletion reaching into a region") << QStringList{"-r", "1:93"} << QString() << none << none;
    QTest::newRow("a deletion, by POS alone")
        << QStringList{"-r", "1:93", "--regions-overlap", "0"} << QString() << none << none;
    QTest::newRow("END reaching into a region") << QStringList{"-r", "1:170-180"} << QString() << none << none;
    QTest::newRow("END before POS, REF counts") << QStringList{"-r", "1:401-402"} << QString() << none << none;
    QTest::newRow("one position, then to the end")
        << QStringList{"-r", "1:200,2:55-"} << QString() << none << none;
    QTest::newRow("an insertion, as a variant")
        << QStringList{"-r", "1:150", "--regions-overlap", "variant"} << QString() << none << none;
    QTest::newRow("an insertion, between two positions")
        << QStringList{"-r", "1:150-151", "--regions-overlap", "2"} << QString() << none << none;
    QTest::newRow("an insertion, between adjacent regions")
        << QStringList{"-r", "1:149-150,1:151-152", "--regions-overlap", "2"} << QString() << none << none;
    QTest::newRow("bases every ALT shares with REF")
        << QStringList{"-r", "1:110,1:112", "--regions-overlap", "2"} << QString() << none << none;
    QTest::newRow("no ALT, as a variant")
        << QStringList{"-r", "1:300-302", "--regions-overlap", "variant"} << QString() << none << none;
    QTest::newRow("overlapping regions, each line once")
        << QStringList{"-r", "1:90-100,1:95-160,1:93,1:210"} << QString() << none << none;
    QTest::newRow("contigs in the input's order, not the header's")
        << QStringList{"-r", "1,2,10"} << QString() << none << none;
    QTest::newRow("an absent contig") << QStringList{"-r", "7,2"} << QString() << none << none;
    QTest::newRow("BED, 0-based and half-open")
        << QStringList{"-R", "r.bed"} << "r.bed" << QByteArray("1\t89\t90\n1\t150\t150\n1\t199\t200\n") << none;
    QTest::newRow("BED, compressed") << QStringList{"-R", "r.bed.gz"} << "r.bed.gz"
                                      << gzipped("1\t89\t90\n2\t59\t60\n") << none;
    QTest::newRow("CHR and POS") << QStringList{"-R", "two.tsv"} << "two.tsv" << QByteArray("1\t93\n2\t50\n") << none;
    QTest::newRow("CHR, FROM, TO and more, a comment, by POS alone")
        << QStringList{"--regions-file", "three.tsv", "--regions-overlap", "pos"} << "three.tsv"
        << QByteArray("# CHR\tFROM\tTO\n1\t91\t160\tname\n10\t1\t9\tname\n") << none;
    QTest::newRow("targets, by POS") << QStringList{"-t", "1:93,1:90,2:55-"} << QString() << none << none;
    QTest::newRow("targets, by record") << QStringList{"-t", "1:93", "--targets-overlap", "1"} << QString() << none << none;
    QTest::newRow("targets left out") << QStringList{"-t", "^1:90-150,10"} << QString() << none << none;
    QTest::newRow("targets from a file, left out, by record")
        << QStringList{"-T", "^two.tsv", "--targets-overlap", "record"} << "two.tsv"
        << QByteArray("1\t93\n2\t50\n") << none;
    QTest::newRow("regions and targets together")
        << QStringList{"-r", "1,2", "-t", "^1:100-200"} << QString() << none << none;
    QTest::newRow("a contig named with colons") << QStringList{"-r", "HLA-A*01:01:01:01"} << QString() << none
                                                << QByteArray("h1,h2");
    QTest::newRow("a contig with colons, in braces")
        << QStringList{"-r", "{HLA-A*01:01:01:01}:4-9"} << QString() << none << QByteArray("h2");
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

    if (!listName.isEmpty())
        writeFile(dir.filePath(listName), list);
    if (ids.isEmpty()) {
        const QByteArray chosen =
            programOutput(BCFTOOLS, QStringList{"view", "-H", "-s", "A"} + options + QStringList{"tbi.vcf.gz"}, dir.path());
        QVERIFY2(!chosen.startsWith("failed"), chosen.constData());
        ids = idsOf(chosen);
    }
    for (const Kind &kind : kinds) {
        const FileContents files = splitKind(dir.path(), kind, QStringList{"-s", "A"} + options);
        QVERIFY2(!files.contains("failed"), files.value("failed").constData());
        QCOMPARE(files.keys(), QByteArrayList{"A.vcf"});
        QVERIFY2(idsOf(files.value("A.vcf")) == ids,
                 qPrintable(QStringLiteral("%1: %2, not %3").arg(kind.name, idsOf(files.value("A.vcf")), ids)));
    }
}

void TestInputKinds::choosesSamplesAsBcftools_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArrayList>("samples");  // that get a file
    QTest::addColumn<QStringList>("filter");      // -i or -e, applied to each sample's file

    const QStringList none;
    QTest::newRow("all") << none << QByteArrayList{"A", "B"} << none;
    QTest::newRow("one") << QStringList{"-s", "B"} << QByteArrayList{"B"} << none;
    QTest::newRow("all but one") << QStringList{"--samples", "^A"} << QByteArrayList{"B"} << none;
    QTest::newRow("from a file") << QStringList{"-S", "chosen.txt"} << QByteArrayList{"A"} << none;
    QTest::newRow("with regions") << QStringList{"-s", "A,B", "-r", "1:150-250,10"} << QByteArrayList{"A", "B"}
                                  << none;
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
        const QStringList selection = regions < 0 ? QStringList() : options.mid(regions, 2);
        const QByteArray alone = programOutput(
            BCFTOOLS, QStringList{"view", "-Ob", "-o", "alone.bcf", "-s", sample} + selection + QStringList{"tbi.vcf.gz"},
            dir.path());
        QVERIFY2(!alone.startsWith("failed"), alone.constData());
        const QByteArray chosen =
            programOutput(BCFTOOLS, QStringList{"view", "-H"} + filter + QStringList{"alone.bcf"}, dir.path());
        QVERIFY2(!chosen.startsWith("failed"), chosen.constData());
        expected.insert(sample + ".vcf", idsOf(chosen, 9));
    }
    for (const Kind &kind : kinds) {
        FileContents files = splitKind(dir.path(), kind, options + filter);
        QVERIFY2(!files.contains("failed"), files.value("failed").constData());
        for (auto file = files.begin(); file != files.end(); ++file)
            *file = idsOf(*file, 9);
        QVERIFY2(files == expected, kind.name);
    }
}

QTEST_GUILESS_MAIN(TestInputKinds)
#include "tst_inputkinds.moc"
