// Numbers BCF cannot hold: -O b refuses a line whose POS is past 2^31 - 1 (as
// bcftools does) or whose INFO or FORMAT Integer lies outside -2^31 + 8 ..
// 2^31 - 1 (where bcftools writes a missing value), naming the line and
// leaving nothing; -O v and -O z keep the line as it is. The numbers at the
// limits are written, and read back as bcftools' own BCF of them does.

#include "inputkinds.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray header =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=1>\n"
    "##INFO=<ID=END,Number=1,Type=Integer,Description=\"End\">\n"
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##INFO=<ID=NOTE,Number=1,Type=String,Description=\"Note\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Allele depths\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\n"
    "1\t100\t.\tA\tG\t.\t.\tDP=3\tGT:AD\t0/1:1,2\t0/0:3,0\n";

struct NumberCase
{
    const char *name;
    QByteArray pos;
    QByteArray info;
    QByteArray sampleA;  // GT:AD
    const char *refusal;   // what -O b says of the line, or null: it is written
    bool bcftoolsRefuses;  // bcftools view -Ob fails; otherwise it writes it (a value out of range as missing)
    // Of a BCF input only: bcftools writes no such line, or writes another
    // (a value out of range as missing, leading zeros dropped).
    bool textInputsOnly;
};

const char *const posRefused = "has a position past 2147483647, which BCF cannot hold: write VCF (-O z)";
const char *const integerRefused =
    "has an Integer outside -2147483640 to 2147483647, which BCF cannot hold: write VCF (-O z)";

const QList<NumberCase> &numberCases()
{
    static const QList<NumberCase> cases{
        {"POS 2^31 - 1", "2147483647", "DP=1", "0/1:1,2", nullptr, false, false},
        {"POS 2^31", "2147483648", "DP=1", "0/1:1,2", posRefused, true, true},
        {"POS 2^32 + 1", "4294967297", "DP=1", "0/1:1,2", posRefused, true, true},
        {"POS 10009999919", "10009999919", ".", "0/1:1,2", posRefused, true, true},
        {"INFO 2^31 - 1", "200", "DP=2147483647", "0/1:1,2", nullptr, false, false},
        {"INFO 2^31", "200", "DP=2147483648", "0/1:1,2", integerRefused, false, true},
        {"INFO -2^31 + 8", "200", "DP=-2147483640", "0/1:1,2", nullptr, false, false},
        {"INFO -2^31 + 7, end of vector", "200", "DP=-2147483641", "0/1:1,2", integerRefused, false, true},
        {"INFO -2^31, missing", "200", "DP=-2147483648", "0/1:1,2", integerRefused, false, true},
        {"INFO past 64 bits", "200", "NOTE=x;DP=99999999999999999999", "0/1:1,2", integerRefused, false, true},
        {"END 2^31 - 1", "200", "END=2147483647", "0/1:1,2", nullptr, false, false},
        {"END 2^31", "200", "END=2147483648", "0/1:1,2", integerRefused, false, true},
        {"FORMAT 2^31 - 1", "200", ".", "0/1:1,2147483647", nullptr, false, false},
        {"FORMAT's second value 2^31", "200", ".", "0/1:1,2147483648", integerRefused, false, true},
        {"FORMAT -2^31 + 1", "200", ".", "0/1:-2147483647,1", integerRefused, false, true},
        // Ten digits that are no Integer out of range.
        {"a String of ten digits", "200", "NOTE=12345678901", "0/1:1,2", nullptr, false, false},
        {"leading zeros", "200", "DP=00000000000042", "0/1:0000000000001,2", nullptr, false, true},
    };
    return cases;
}

QByteArray fixedColumns(const NumberCase &each)
{
    return "1\t" + each.pos + "\t.\tA\tG\t.\t.\t" + each.info + "\tGT:AD";
}

QByteArray inputOf(const NumberCase &each)
{
    return header + fixedColumns(each) + '\t' + each.sampleA + "\t0/0:5,0\n";
}

// What bcftools view prints of a file from the column line on.
QByteArray bcftoolsBody(const QString &directory, const QStringList &arguments)
{
    const QByteArray out = programOutput(BCFTOOLS, QStringList{"view", "--no-version"} + arguments, directory);
    return out.startsWith("failed") ? out : out.mid(out.indexOf("#CHROM"));
}

bool textInput(const InputKind &kind)
{
    return !QByteArray(kind.file).endsWith(".bcf");
}

} // namespace

class TestBcfLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesNumbersBcfCannotHold_data();
    void refusesNumbersBcfCannotHold();
    void refusesOnlyLinesWritten_data();
    void refusesOnlyLinesWritten();

private:
    QString caseDirectory(int number) const { return dir.filePath(QString::number(number)); }

    QTemporaryDir dir;
};

// Each case's input of every kind in a folder of its own. tabix indexes no
// POS past 2^29 in a .tbi, none past 2^32 in a .csi: that kind is then read
// as BGZF.
void TestBcfLimits::initTestCase()
{
    QVERIFY(dir.isValid());
    for (int number = 0; number < numberCases().size(); ++number) {
        QVERIFY(QDir(dir.path()).mkpath(QString::number(number)));
        writeInputKinds(caseDirectory(number), inputOf(numberCases()[number]));
        if (numberCases()[number].pos.toLongLong() < (1LL << 32))
            QVERIFY(QFileInfo::exists(caseDirectory(number) + "/csi.vcf.gz.csi"));
    }
}

void TestBcfLimits::refusesNumbersBcfCannotHold_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<int>("number");
    for (int number = 0; number < numberCases().size(); ++number) {
        const NumberCase &each = numberCases()[number];
        KindRows(each.name, each.textInputsOnly ? textInput : nullptr) << number;
    }
}

void TestBcfLimits::refusesNumbersBcfCannotHold()
{
    QFETCH(InputKind, kind);
    QFETCH(int, number);
    const NumberCase &each = numberCases()[number];
    const QString root = caseDirectory(number);
    // Through the index where there is one.
    const QStringList regions = kind.indexed ? QStringList{"-r", "1"} : QStringList();
    const QByteArray line = fixedColumns(each) + '\t' + each.sampleA + '\n';

    QDir(root + "/bcf").removeRecursively();
    const QByteArray bcf = splitOutputOn(root, kind, QStringList{"-q", "-O", "b", "-o", "bcf"} + regions);
    const QByteArray theirs = programOutput(BCFTOOLS, {"view", "--no-version", "-Ob", "-o", "theirs.bcf", "cohort.vcf"}, root);
    QCOMPARE(theirs.startsWith("failed"), each.bcftoolsRefuses);
    if (each.refusal) {
        QCOMPARE(bcf, "failed: Unable to write BCF: the line at 1:" + each.pos + ' ' + each.refusal + '\n');
        QVERIFY(!QFileInfo::exists(root + "/bcf"));
    } else {
        QCOMPARE(bcf, "bcf\n");
        QVERIFY(QFileInfo::exists(root + "/bcf/A.bcf.csi"));
        QCOMPARE(bcftoolsBody(root, {"bcf/A.bcf"}), bcftoolsBody(root, {"--no-update", "-s", "A", "theirs.bcf"}));
    }

    for (const char *format : {"v", "z"}) {
        QDir(root + "/vcf").removeRecursively();
        QCOMPARE(splitOutputOn(root, kind, QStringList{"-q", "-O", format, "-o", "vcf"} + regions), "vcf\n");
        const QString file = root + (format[0] == 'v' ? "/vcf/A.vcf" : "/vcf/A.vcf.gz");
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY((format[0] == 'v' ? written.readAll() : readBgzfFile(file.toUtf8())).endsWith(line));
        // Past 2^32 htslib indexes nothing: the run says "Not indexed".
        if (format[0] == 'z' && each.pos.toLongLong() < (1LL << 32))
            QVERIFY(QFileInfo::exists(file + ".tbi") || QFileInfo::exists(file + ".csi"));
    }
}

void TestBcfLimits::refusesOnlyLinesWritten_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QStringList>("options");
    KindRows("-i leaves it out", textInput) << QStringList{"-i", "INFO/DP>2"};
    KindRows("--alt-only gives it no file", textInput) << QStringList{"--alt-only"};
}

// A POS and a FORMAT Integer BCF cannot hold, in a line no file gets: the
// rest is written, as bcftools view -Ob writes it with the same choice.
void TestBcfLimits::refusesOnlyLinesWritten()
{
    QFETCH(InputKind, kind);
    QFETCH(QStringList, options);
    const NumberCase &pos = numberCases()[2];
    QCOMPARE(pos.pos, "4294967297");
    const QString root = dir.filePath("left");
    QVERIFY(QDir(root).mkpath("."));
    writeInputKinds(root, header + fixedColumns(pos) + "\t0/0:1,2147483648\t0/0:5,0\n");
    QDir(root + "/bcf").removeRecursively();
    QCOMPARE(splitOutputOn(root, kind, QStringList{"-q", "-O", "b", "-o", "bcf"} + options), "bcf\n");
    const QStringList theirs = options.first() == "-i" ? options : QStringList{"--no-update", "-s", "A", "-c", "1"};
    QCOMPARE(programOutput(BCFTOOLS,
                           QStringList{"view", "--no-version", "-Ob", "-o", "theirs.bcf"} + theirs
                               + QStringList{"cohort.vcf"},
                           root),
             QByteArray());
    QCOMPARE(bcftoolsBody(root, {"bcf/A.bcf"}), bcftoolsBody(root, {"--no-update", "-s", "A", "theirs.bcf"}));
}

QTEST_GUILESS_MAIN(TestBcfLimits)
#include "tst_bcflimits.moc"
