// -W, --write-index[=tbi|csi], as bcftools view -W indexes its output: each
// file's index is the one tabix or bcftools index makes of it, byte for
// byte, on every kind of input.

#include "inputkinds.h"
#include "splittesting.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray cohort =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=1,length=5000>\n"
    "##contig=<ID=2,length=5000>\n"
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\n"
    "1\t100\t.\tA\tC\t50\tPASS\tDP=10\tGT\t0/1\t0/0\t1/1\n"
    "1\t150\t.\tAT\tA\t40\tPASS\tDP=8\tGT\t0/0\t0/1\t./.\n"
    "1\t4000\t.\tG\tT,C\t30\tPASS\tDP=5\tGT\t1/2\t0/0\t0|1\n"
    "2\t7\t.\tC\tG\t20\tPASS\t.\tGT\t0/0\t1/1\t0/1\n";

// How the tools index a file: tabix for .tbi, tabix -C for a VCF's .csi,
// bcftools index for a BCF's.
QStringList indexingCommand(const QString &index)
{
    if (index.endsWith(".tbi"))
        return {TABIX, "-p", "vcf"};
    if (index.endsWith(".bcf.csi"))
        return {BCFTOOLS, "index"};
    return {TABIX, "-C", "-p", "vcf"};
}

} // namespace

class TestWriteIndex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void indexesAsTheTools_data();
    void indexesAsTheTools();
    void takesTheValueJoinedOnly();

private:
    QTemporaryDir dir;
};

void TestWriteIndex::initTestCase()
{
    QVERIFY(dir.isValid());
    const QByteArray failed = writeInputKinds(dir.path(), cohort);
    QVERIFY2(failed.isEmpty(), failed.constData());
}

void TestWriteIndex::indexesAsTheTools_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("suffix");  // each data file's
    QTest::addColumn<QString>("index");   // what its index's name adds

    // bcftools' default format; its getopt hands "=tbi" of -W=tbi on as the value.
    KindRows("-W alone: .csi") << QStringList{"-W"} << ".vcf.gz" << ".csi";
    KindRows("--write-index alone: .csi") << QStringList{"--write-index"} << ".vcf.gz" << ".csi";
    KindRows("-W=tbi") << QStringList{"-W=tbi"} << ".vcf.gz" << ".tbi";
    KindRows("-Wtbi, -O z3") << QStringList{"-Wtbi", "-O", "z3"} << ".vcf.gz" << ".tbi";
    KindRows("--write-index=tbi") << QStringList{"--write-index=tbi"} << ".vcf.gz" << ".tbi";
    KindRows("--write-index=csi, -s") << QStringList{"--write-index=csi", "-s", "A,C"} << ".vcf.gz" << ".csi";
    // BCF is indexed by .csi only, as bcftools -W=tbi -Ob writes it.
    KindRows("-W -O b") << QStringList{"-W", "-O", "b"} << ".bcf" << ".csi";
    KindRows("-W=tbi -O b") << QStringList{"-W=tbi", "-O", "b"} << ".bcf" << ".csi";
    // Uncompressed BCF is BGZF too: indexed when asked, as bcftools -W -Ou does.
    KindRows("-W -O u") << QStringList{"-W", "-O", "u"} << ".bcf" << ".csi";
}

// Every file is compressed (also from a plain input) and has exactly the
// index asked for, the one the tools make of its bytes.
void TestWriteIndex::indexesAsTheTools()
{
    QFETCH(InputKind, kind);
    QFETCH(QStringList, options);
    QFETCH(QString, suffix);
    QFETCH(QString, index);

    const QDir root(dir.path());
    QDir(root.filePath("out")).removeRecursively();
    const QByteArray out = splitOutputOn(root.path(), kind, QStringList{"-q", "-o", "out"} + options);
    QVERIFY2(!out.startsWith("failed"), out.constData());
    const QStringList files = QDir(root.filePath("out")).entryList(QDir::Files, QDir::Name);
    const QStringList data = files.filter(QRegularExpression(QRegularExpression::escape(suffix) + '$'));
    QVERIFY(data.size() >= 2);
    QCOMPARE(files.size(), 2 * data.size());
    for (const QString &file : data) {
        QVERIFY2(files.contains(file + index), qPrintable(file + index));
        QFile::remove(root.filePath("copy" + suffix));
        QFile::remove(root.filePath("copy" + suffix + index));
        QVERIFY(QFile::copy(root.filePath("out/" + file), root.filePath("copy" + suffix)));
        const QStringList command = indexingCommand("copy" + suffix + index);
        QCOMPARE(programOutput(command.first(), command.mid(1) + QStringList{"copy" + suffix}, root.path()), QByteArray());
        QFile ours(root.filePath("out/" + file + index));
        QFile theirs(root.filePath("copy" + suffix + index));
        QVERIFY(ours.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly));
        QVERIFY2(ours.readAll() == theirs.readAll(), qPrintable(file + index));
    }
}

// As getopt's optional value: "-W tbi" is -W and an input named tbi.
void TestWriteIndex::takesTheValueJoinedOnly()
{
    QDir(dir.filePath("out")).removeRecursively();
    const QByteArray out = programOutput(OSTREL_SPLIT, {"-q", "-o", "out", "-W", "tbi", "cohort.vcf"}, dir.path());
    QCOMPARE(out, QByteArray("failed: Unable to open file\n  tbi: No such file or directory\n"));
}

QTEST_GUILESS_MAIN(TestWriteIndex)
#include "tst_writeindex.moc"
