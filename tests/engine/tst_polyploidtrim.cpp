// -a on polyploid genotypes, whose lines bcftools refuses to trim: the
// Number=G values that stay are those of VCF's genotype order for each
// sample's ploidy, counted out here apart from the engine's way of walking
// the order. (Haploid and diploid ones are compared with bcftools in
// tst_alttrim.)

#include "inputkinds.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

const QByteArray header =
    "##fileformat=VCFv4.2\n"
    "##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
    "##contig=<ID=1,length=10000>\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=PL,Number=G,Type=Integer,Description=\"Likelihoods\">\n"
    "##FORMAT=<ID=TG,Number=G,Type=String,Description=\"Text, per genotype\">\n"
    "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\tD\n";

// The genotypes of ploidy over alleles in VCF's order: every sorted set of
// alleles, ordered by its largest allele, then the next largest, ...
QList<QList<int>> genotypesInVcfOrder(int alleles, int ploidy)
{
    QList<QList<int>> genotypes;
    QList<int> genotype;
    const std::function<void(int)> extend = [&](int from) {
        if (genotype.size() == ploidy) {
            genotypes.append(genotype);
            return;
        }
        for (int allele = from; allele < alleles; ++allele) {
            genotype.append(allele);
            extend(allele);
            genotype.removeLast();
        }
    };
    extend(0);
    std::sort(genotypes.begin(), genotypes.end(), [](QList<int> a, QList<int> b) {
        std::reverse(a.begin(), a.end());
        std::reverse(b.begin(), b.end());
        return a < b;
    });
    return genotypes;
}

// Values numbered 1 on in VCF's order, so that each one tells its genotype.
QByteArray numbered(int count)
{
    QByteArrayList values;
    for (int i = 1; i <= count; ++i)
        values.append(QByteArray::number(i));
    return values.join(',');
}
const QByteArray triploid = "1\t1100\ttri\tA\tC,G\t50\tPASS\t.\tGT:PL\t0/0/2:" + numbered(10) + "\t1/1/1:"
    + numbered(10) + "\t0|2|2:" + numbered(10) + "\t0/0:" + numbered(6) + "\n";
const QByteArray tetraploid = "1\t1200\ttetra\tA\tC,G,T\t50\tPASS\t.\tGT:PL:TG:DP\t0/1/3/3:" + numbered(35) + ':'
    + numbered(35).replace(',', ",t") + ":4\t2/2/2/2:.:" + numbered(35) + ":5\t./3/3/.:" + numbered(35)
    + ':' + numbered(35) + ":6\t0/0/0/1:" + numbered(35) + ':' + numbered(35) + ":7\n";
// Values of a diploid's count or of none for a triploid: its file's line stays as it is.
const QByteArray misfits = "1\t1300\tmisfit\tA\tC,G\t50\tPASS\t.\tGT:PL\t0/0/2:" + numbered(6) + "\t1/1/1:"
    + numbered(9) + "\t0/0/2:.\t1/1/0:" + numbered(3) + "\n";

// A data line of GT and Number=G values, its INFO ".", as its file of the
// sample at column gets it with -a: GT renumbered, and each value kept
// whose genotype of the sample's ploidy holds kept alleles only; the line
// as it is when no ALT goes or values do not fit the ploidy.
QByteArray trimmedInVcfOrder(const QByteArray &line, int column)
{
    QByteArrayList fields = line.split('\t');
    const QByteArrayList sample = fields.at(9 + column).split(':');
    const QByteArrayList alts = fields.at(4).split(',');
    const int alleles = int(alts.size()) + 1;
    const QByteArrayList genotype = QByteArray(sample.at(0)).replace('|', '/').split('/');
    QList<int> newIndex(alleles, -1);
    newIndex[0] = 0;
    for (const QByteArray &allele : genotype)
        newIndex[allele == "." ? 0 : allele.toInt()] = 0;
    QByteArrayList keptAlts;
    for (int allele = 1; allele < alleles; ++allele) {
        if (newIndex[allele] == 0)
            newIndex[allele] = int(keptAlts.size()) + 1, keptAlts.append(alts.at(allele - 1));
    }
    const QByteArray whole = fields.mid(0, 9).join('\t') + '\t' + fields.at(9 + column);
    if (keptAlts.size() == alts.size())
        return whole;
    const QList<QList<int>> genotypes = genotypesInVcfOrder(alleles, int(genotype.size()));
    QByteArrayList written{QByteArray(sample.at(0))};
    for (char &allele : written.first()) {
        if (allele >= '0' && allele <= '9')  // the cohorts' alleles are single digits
            allele = char('0' + newIndex[allele - '0']);
    }
    for (const QByteArray &values : sample.mid(1)) {
        const QByteArrayList each = values.split(',');
        if (fields.at(8).split(':').at(written.size()) == "DP" || values == ".") {
            written.append(values);
            continue;
        }
        if (each.size() != genotypes.size())
            return whole;
        QByteArrayList kept;
        for (int place = 0; place < genotypes.size(); ++place) {
            if (std::all_of(genotypes[place].begin(), genotypes[place].end(), [&](int a) { return newIndex[a] >= 0; }))
                kept.append(each.at(place));
        }
        written.append(kept.join(','));
    }
    fields[4] = keptAlts.isEmpty() ? "." : keptAlts.join(',');
    return fields.mid(0, 9).join('\t') + '\t' + written.join(':');
}

} // namespace

class TestPolyploidTrim : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(dir.isValid()); }
    void trimsInVcfOrder_data();
    void trimsInVcfOrder();

private:
    QTemporaryDir dir;
};

void TestPolyploidTrim::trimsInVcfOrder_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QByteArray>("lines");

    KindRows("triploid, beside diploid") << triploid;
    KindRows("tetraploid, numbers and texts") << tetraploid;
    KindRows("values that fit no ploidy") << misfits;
}

// Number=G values of more than two alleles a genotype follow VCF's order
// for the sample's ploidy, as trimmedInVcfOrder() counts them out.
void TestPolyploidTrim::trimsInVcfOrder()
{
    QFETCH(InputKind, kind);
    QFETCH(QByteArray, lines);

    const QByteArray failed = writeInputKinds(dir.path(), header + lines);
    QVERIFY2(failed.isEmpty(), failed.constData());
    const FileContents files = splitInputKind(dir.path(), kind, {"-a"});
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    QCOMPARE(files.size(), 4);
    const QByteArrayList records = lines.trimmed().split('\n');
    for (int column = 0; column < 4; ++column) {
        const QByteArray sample(1, char('A' + column));
        QByteArray expected = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\t" + sample + '\n';
        for (const QByteArray &record : records)
            expected += trimmedInVcfOrder(record, column) + '\n';
        QCOMPARE(columnLineAndRecords(files.value(sample + ".vcf")), expected);
    }
}

QTEST_GUILESS_MAIN(TestPolyploidTrim)
#include "tst_polyploidtrim.moc"
