// An index beside a compressed input is read through only when it fits the
// file: one of a file rewritten shorter or longer in the second the index
// was made, or of another file with the same header, would hide lines. The
// file is then read whole, with a note; the lines are those bcftools view -r
// finds through the file's own index. On each indexed kind: BGZF + .tbi,
// BGZF + .csi, BCF + .csi.

#include "splittesting.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records of each contig, and the distance between their positions.
struct Layout
{
    int chr1 = 0;
    int chrX = 0;
    int chrY = 0;
    int step = 100;
};

QByteArray cohortOf(const Layout &layout)
{
    QByteArray vcf = "##fileformat=VCFv4.2\n"
                     "##contig=<ID=chr1,length=1000000>\n"
                     "##contig=<ID=chrX,length=1000000>\n"
                     "##contig=<ID=chrY,length=1000000>\n"
                     "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
                     "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\n";
    const QList<QPair<QByteArray, int>> contigs{{"chr1", layout.chr1}, {"chrX", layout.chrX}, {"chrY", layout.chrY}};
    for (const auto &[contig, count] : contigs) {
        for (int i = 0; i < count; ++i)
            vcf += contig + '\t' + QByteArray::number(100 + i * layout.step) + "\t.\tA\tG\t50\tPASS\tDP="
                + QByteArray::number(i * 7919 % 1000) + "\tGT\t0/1\t1/1\n";
    }
    return vcf;
}

struct IndexKind
{
    const char *name;
    const char *file;   // the input's name
    const char *index;  // its index's ending
};

const QList<IndexKind> &indexKinds()
{
    static const QList<IndexKind> kinds{
        {".tbi", "in.vcf.gz", ".tbi"}, {".csi", "in.vcf.gz", ".csi"}, {"BCF .csi", "in.bcf", ".csi"}};
    return kinds;
}

// Writes vcf as kind's file `name` in directory, with its own index; what
// failed, or nothing.
QByteArray writeIndexed(const QString &directory, const IndexKind &kind, const QString &name, const QByteArray &vcf)
{
    writeFile(directory + "/plain.vcf", vcf);
    if (QByteArray(kind.file).endsWith(".bcf")) {
        const QByteArray written = programOutput(BCFTOOLS, {"view", "--no-version", "-Ob", "-o", name, "plain.vcf"}, directory);
        return written + programOutput(BCFTOOLS, {"index", "-f", name}, directory);
    }
    writeFile(directory + '/' + name, programOutput(BGZIP, {"-c", "plain.vcf"}, directory));
    const QStringList csi = QByteArray(kind.index) == ".csi" ? QStringList{"-C"} : QStringList();
    return programOutput(TABIX, QStringList{"-f"} + csi + QStringList{"-p", "vcf", name}, directory);
}

} // namespace

Q_DECLARE_METATYPE(IndexKind)
Q_DECLARE_METATYPE(Layout)

class TestIndexFit : public QObject
{
    Q_OBJECT

private slots:
    void readsWholeWhereIndexDoesNotFit_data();
    void readsWholeWhereIndexDoesNotFit();
};

void TestIndexFit::readsWholeWhereIndexDoesNotFit_data()
{
    QTest::addColumn<IndexKind>("kind");
    QTest::addColumn<Layout>("file");
    QTest::addColumn<Layout>("indexed");  // the file the index was made of
    QTest::addColumn<QByteArray>("region");

    const Layout cohort{300, 40, 30};
    const Layout longer{2000, 500, 300};
    struct Row
    {
        const char *name;
        Layout file;
        Layout indexed;
        QByteArray region;
    };
    QList<Row> rows{
        {"its own index", cohort, cohort, "chrX:100-5000"},
        {"rewritten shorter", cohort, longer, "chrX:100-5000"},
        {"rewritten shorter, the last contig", cohort, longer, "chrY"},
        {"rewritten longer", longer, cohort, "chrX:100-5000"},
        {"rewritten with the last contig longer", {300, 40, 300}, cohort, "chrX"},
        {"another file, the region's contig without records there", cohort, {300, 0, 30}, "chrX"},
        // Its last record ends past the file's end: read as the file's end.
        {"another, longer file, the region's contig without records there", cohort, {2000, 0, 300}, "chrX"},
        {"another file, its first contig longer", cohort, {400, 40, 30}, "chrX:100-5000,chrY"},
        {"another file, only the region's contig", {0, 40, 0}, {0, 400, 0}, "chrX:1000-2000"},
    };
    // Generated: the file and the file indexed differ in one contig's
    // count at least, or are the same file.
    QRandomGenerator random(20270104);
    for (int i = 0; i < 12; ++i) {
        const auto count = [&random] { return random.bounded(4) == 0 ? 0 : random.bounded(1, 1500); };
        const int step = random.bounded(5, 300);
        const Layout file{count(), count(), count(), step};
        Layout indexed = file;
        if (i % 4 != 0) {
            int &changed = random.bounded(3) == 0 ? indexed.chr1 : random.bounded(2) == 0 ? indexed.chrX : indexed.chrY;
            changed = changed > 0 && random.bounded(2) == 0 ? random.bounded(changed) : changed + random.bounded(1, 400);
        }
        const char *const contigs[] = {"chr1", "chrX", "chrY"};
        const int from = random.bounded(1, 100000);
        const QByteArray region = QByteArray(contigs[random.bounded(3)]) + ':' + QByteArray::number(from) + '-'
            + QByteArray::number(from + random.bounded(200000));
        rows.append({nullptr, file, indexed, region});
    }
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        for (const IndexKind &kind : indexKinds()) {
            const QByteArray name = row.name ? QByteArray(row.name) : "generated " + QByteArray::number(i);
            QTest::addRow("%s, %s", name.constData(), kind.name) << kind << row.file << row.indexed << row.region;
        }
    }
}

void TestIndexFit::readsWholeWhereIndexDoesNotFit()
{
    QFETCH(IndexKind, kind);
    QFETCH(Layout, file);
    QFETCH(Layout, indexed);
    QFETCH(QByteArray, region);
    const QByteArray vcf = cohortOf(file);
    const bool fits = vcf == cohortOf(indexed);

    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(QDir(root).mkpath("own") && QDir(root).mkpath("other"));
    QCOMPARE(writeIndexed(root + "/own", kind, kind.file, vcf), QByteArray());
    QCOMPARE(writeIndexed(root + "/other", kind, kind.file, cohortOf(indexed)), QByteArray());
    // The other file's index, as new as the file beside it.
    const QString input = QString::fromLatin1(kind.file);
    const QString index = input + kind.index;
    QVERIFY(QFile::copy(root + "/own/" + input, root + '/' + input));
    QVERIFY(QFile::copy(root + "/other/" + index, root + '/' + index));
    QCOMPARE(programOutput("touch", {"-r", input, index}, root), QByteArray());

    const QByteArray json = programOutput(OSTREL_SPLIT, {"--json", "-O", "v", "-r", region, "-o", "out", input}, root);
    const QJsonObject outcome = QJsonDocument::fromJson(json).object();
    QCOMPARE(outcome.value("status").toString(), "done");
    QFile written(root + "/out/A.vcf");
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray theirs = programOutput(
        BCFTOOLS, {"view", "--no-version", "-H", "--no-update", "-s", "A", "-r", region, "own/" + input}, root);
    QVERIFY2(!theirs.startsWith("failed"), theirs.constData());
    QCOMPARE(linesWithout(written.readAll(), "#"), linesWithout(theirs, "#"));
    const QJsonArray expected = fits ? QJsonArray()
                                     : QJsonArray{QStringLiteral("Note: the index %1 does not fit %2; %2 was read whole")
                                                      .arg(index, input)};
    QCOMPARE(outcome.value("warnings").toArray(), expected);
}

QTEST_GUILESS_MAIN(TestIndexFit)
#include "tst_indexfit.moc"
