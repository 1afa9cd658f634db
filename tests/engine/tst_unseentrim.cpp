// -A and -AA: each file's line without its allele for "any other allele",
// as bcftools 1.19's view -s SAMPLES -A writes it. bcftools 1.16 has no -A:
// the files are compared with htslib's own bcf_remove_allele_set() of that
// allele in bcftools 1.16's view -s SAMPLES (-a) of the input, the steps
// bcftools 1.19 takes.

#include "inputkinds.h"
#include "splittesting.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <htslib/kbitset.h>
#include <htslib/vcf.h>
#include <htslib/vcfutils.h>

#include <cstring>

namespace {

const QByteArray header =
    "##fileformat=VCFv4.2\n"
    "##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
    "##contig=<ID=1,length=1000>\n"
    "##INFO=<ID=AC,Number=A,Type=Integer,Description=\"Count\">\n"
    "##INFO=<ID=RC,Number=R,Type=Integer,Description=\"Per allele\">\n"
    "##INFO=<ID=GL,Number=G,Type=Integer,Description=\"Per genotype\">\n"
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Depths\">\n"
    "##FORMAT=<ID=AF,Number=A,Type=Float,Description=\"Fractions\">\n"
    "##FORMAT=<ID=PL,Number=G,Type=Integer,Description=\"Likelihoods\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\tD\n";

// gVCF lines: <*> last at variant sites and alone at reference blocks,
// <NON_REF> first, and <X>. C carries the unseen allele at 100, D at 300
// (phased), nobody at 200.
const QByteArray gvcf =
    "1\t100\tv1\tA\tC,<*>\t50\tPASS\tAC=2,1;RC=5,2,1;GL=0,1,2,3,4,5;DP=9\tGT:AD:AF:PL\t"
    "0/1:3,2,0:0.4,0:0,10,20,30,40,50\t0/0:4,0,0:0,0:0,1,2,3,4,5\t1/2:0,2,1:0.6,0.3:9,8,7,6,5,4\t"
    "./.:.:.:.\n"
    "1\t150\tref\tG\t<*>\t.\tPASS\tDP=12;RC=12,0\tGT:AD:PL\t0/0:3,0:0,9,90\t0/0:4,0:0,6,60\t"
    "0/0:5,0:0,3,30\t0/0:0,0:.\n"
    "1\t200\tv2\tT\t<NON_REF>,G,C\t40\tPASS\tAC=0,2,1;RC=3,0,2,1\tGT:AD:PL\t"
    "0/2:1,0,1,0:0,1,2,3,4,5,6,7,8,9\t3/3:0,0,0,2:9,8,7,6,5,4,3,2,1,0\t0/0:3,0,0,0:0,1,2,3,4,5,6,7,8,9\t"
    "2|3:0,0,1,1:0,1,2,3,4,5,6,7,8,9\n"
    "1\t300\tv3\tC\tA,<X>\t30\tPASS\tAC=1,1\tGT:AD:AF\t0/1:2,1,0:0.3,0\t0/0:3,0,0:0,0\t0/0:2,0,0:.\t"
    "0|2:1,0,1:0,0.5\n"
    "1\t400\tplain\tA\tC,G\t30\tPASS\tAC=1,1\tGT:AD\t0/1:1,1,0\t0/2:1,0,1\t0/0:2,0,0\t1/2:0,1,1\n"
    "1\t500\tnonref\tA\t<NON_REF>\t.\tPASS\t.\tGT:PL\t0/0:0,3,30\t0/1:3,0,30\t./.:.\t0:0,3\n";

const QByteArray groups = "A,B\t-\tAB\nC,D\t-\tCD\nB,C\t-\tBC\n";

// bcftools' get_unseen_allele(): the first ALT <*>, <NON_REF> or <X>.
int unseenAllele(const bcf1_t *record)
{
    for (int allele = 1; allele < record->n_allele; ++allele) {
        for (const char *symbol : {"<*>", "<NON_REF>", "<X>"}) {
            if (std::strcmp(record->d.allele[allele], symbol) == 0)
                return allele;
        }
    }
    return 0;
}

// bcftools 1.19's -A of the VCF at input into output: the unseen allele goes
// where another ALT stays, or at every line.
bool removeUnseen(const QString &input, const QString &output, bool everyLine)
{
    htsFile *in = hts_open(QFile::encodeName(input).constData(), "r");
    htsFile *out = hts_open(QFile::encodeName(output).constData(), "w");
    bcf_hdr_t *header = in ? bcf_hdr_read(in) : nullptr;
    bool written = out && header && bcf_hdr_write(out, header) == 0;
    bcf1_t *record = bcf_init();
    while (written && bcf_read(in, header, record) == 0) {
        bcf_unpack(record, BCF_UN_ALL);
        const int unseen = unseenAllele(record);
        if (unseen > 0 && (record->n_allele > 2 || everyLine)) {
            kbitset_t *removed = kbs_init(size_t(record->n_allele));
            kbs_insert(removed, unseen);
            written = bcf_remove_allele_set(header, record, removed) == 0;
            kbs_destroy(removed);
        }
        written = written && bcf_write(out, header, record) == 0;
    }
    bcf_destroy(record);
    if (header)
        bcf_hdr_destroy(header);
    if (in)
        hts_close(in);
    return out && hts_close(out) == 0 && written;
}

} // namespace

class TestUnseenTrim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void trimsAsBcftools_data();
    void trimsAsBcftools();
    void agreesWithTrimmingWhereItMust_data();
    void agreesWithTrimmingWhereItMust();
    void trimsEveryInputKind();
    void sameBytesForAnyThreadCount();

private:
    // bcftools 1.19's view -s samples -A (-AA) of input, with view's options.
    QByteArray bcftoolsTrims(const QString &input, const QString &samples, const QStringList &options, bool everyLine);

    QTemporaryDir dir;
};

void TestUnseenTrim::init()
{
    QVERIFY(dir.isValid());
    writeFile(dir.filePath("groups.txt"), groups);
}

QByteArray TestUnseenTrim::bcftoolsTrims(const QString &input, const QString &samples, const QStringList &options,
                                         bool everyLine)
{
    QStringList arguments = QStringList{"view", "--no-version", "-o", "subset.vcf"} + options;
    if (!samples.isEmpty())
        arguments << "-s" << samples;
    const QByteArray failed = programOutput(BCFTOOLS, arguments << input, dir.path());
    if (!failed.isEmpty())
        return failed;
    if (!removeUnseen(dir.filePath("subset.vcf"), dir.filePath("removed.vcf"), everyLine))
        return "failed: htslib could not remove the allele";
    return programOutput(BCFTOOLS, {"view", "--no-version", "removed.vcf"}, dir.path());
}

void TestUnseenTrim::trimsAsBcftools_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("viewOptions");  // bcftools view's before -A, INFO not recounted (-I)
    QTest::addColumn<bool>("everyLine");

    const QStringList groupFiles{"-S", "groups.txt"};
    const QStringList asIs{"-I"};
    QTest::newRow("-A") << QStringList{"-A"} << asIs << false;
    QTest::newRow("-A, groups") << (QStringList{"-A"} + groupFiles) << asIs << false;
    QTest::newRow("-AA") << QStringList{"-AA"} << asIs << true;
    QTest::newRow("-A -A, groups") << (QStringList{"-A", "-A"} + groupFiles) << asIs << true;
    QTest::newRow("--trim-unseen-allele") << QStringList{"--trim-unseen-allele"} << asIs << false;
    QTest::newRow("-a -A") << QStringList{"-a", "-A"} << QStringList{"-I", "-a"} << false;
    QTest::newRow("-a -AA, groups") << (QStringList{"-a", "-AA"} + groupFiles) << QStringList{"-I", "-a"} << true;
    // bcftools counts AC before it trims: AC follows the alleles that stay.
    QTest::newRow("--update-info -a -A") << QStringList{"--update-info", "-a", "-A"} << QStringList{"-a"} << false;
    QTest::newRow("--update-info -AA, groups") << (QStringList{"--update-info", "-AA"} + groupFiles) << QStringList()
                                               << true;
    QTest::newRow("-A, two threads") << QStringList{"-A", "-@", "2"} << asIs << false;
}

// Each file equals bcftools 1.19's view -s ITS_SAMPLES -A (-a, -AA, -I) of
// the input, once bcftools has read it.
void TestUnseenTrim::trimsAsBcftools()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, viewOptions);
    QFETCH(bool, everyLine);

    writeFile(dir.filePath("cohort.vcf"), header + gvcf);
    const FileContents files = splitInputKind(dir.path(), inputKinds()[0], options);
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    QVERIFY(files.size() >= 3);
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QByteArray expected = bcftoolsTrims("cohort.vcf", samplesOnColumnLine(*file).join(','), viewOptions, everyLine);
        QVERIFY2(!expected.startsWith("failed"), expected.constData());
        QCOMPARE(asBcftoolsReads(dir.path(), *file), expected);
    }
}

void TestUnseenTrim::agreesWithTrimmingWhereItMust_data()
{
    QTest::addColumn<QByteArray>("lines");

    // Each sample carries every ALT but <*>: -a leaves out just what -A does.
    QTest::newRow("<*> carried by nobody")
        << QByteArray("1\t100\tv\tA\tC,G,<*>\t50\tPASS\tAC=1,2,0;RC=1,1,2,0\tGT:AD\t1/2:0,1,1,0\t2/1:0,1,1,0\t"
                      "1|2:0,2,2,0\t2/1:0,1,1,0\n"
                      "1\t200\tw\tT\tA,<NON_REF>\t50\tPASS\tAC=4,0\tGT:AD:PL\t0/1:1,1,0:0,1,2,3,4,5\t"
                      "1/1:0,2,0:5,4,3,2,1,0\t0/1:1,1,0:0,1,2,3,4,5\t1:0,1,0:0,1,2\n");
}

// Where every file's samples carry every ALT but the unseen one, -a and -A
// write the same files: one trimming machinery.
void TestUnseenTrim::agreesWithTrimmingWhereItMust()
{
    QFETCH(QByteArray, lines);

    writeFile(dir.filePath("cohort.vcf"), header + lines);
    const FileContents trimmed = splitInputKind(dir.path(), inputKinds()[0], {"-a"});
    QVERIFY2(!trimmed.contains("failed"), trimmed.value("failed").constData());
    const FileContents unseen = splitInputKind(dir.path(), inputKinds()[0], {"-A"});
    QCOMPARE(unseen, trimmed);
    const FileContents whole = splitInputKind(dir.path(), inputKinds()[0], {});
    QVERIFY(whole != unseen);
}

// On every kind of input: each sample's file as bcftools 1.19 trims it.
void TestUnseenTrim::trimsEveryInputKind()
{
    const QByteArray failed = writeInputKinds(dir.path(), header + gvcf);
    QVERIFY2(failed.isEmpty(), failed.constData());
    FileContents expected;
    for (const char *sample : {"A", "B", "C", "D"})
        expected.insert(sample + QByteArray(".vcf"), bcftoolsTrims("cohort.vcf", sample, {"-I"}, false));
    for (const InputKind &kind : inputKinds()) {
        const FileContents files = splitAsBcftoolsReads(dir.path(), kind, {"--trim-unseen-allele"});
        QVERIFY2(!files.contains("failed"), files.value("failed").constData());
        QVERIFY2(files == expected, kind.name);
    }
}

void TestUnseenTrim::sameBytesForAnyThreadCount()
{
    writeFile(dir.filePath("cohort.vcf"), header + gvcf);
    const QStringList options{"-S", "groups.txt", "-a", "-AA", "-k", "INFO/AC,FMT/GT,AD,PL"};
    const FileContents one = splitInputKind(dir.path(), inputKinds()[0], options + QStringList{"-@", "1"});
    QVERIFY2(!one.contains("failed"), one.value("failed").constData());
    for (const char *threads : {"2", "4"})
        QCOMPARE(splitInputKind(dir.path(), inputKinds()[0], options + QStringList{"-@", threads}), one);
}

QTEST_GUILESS_MAIN(TestUnseenTrim)
#include "tst_unseentrim.moc"
