// -i/-e against bcftools +split -i/-e with the same expression: the same
// files, column lines and records, on cohorts that hold what filters trip
// on: multi-allelic sites of mixed types, missing values and absent tags,
// Number=R and Number=A vectors with missing elements, haploid and
// polyploid calls, ./1 and 0|. genotypes.

#include "splittesting.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray header =
    "##fileformat=VCFv4.2\n"
    "##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
    "##FILTER=<ID=q10,Description=\"Low quality\">\n"
    "##contig=<ID=1,length=100000>\n"
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##INFO=<ID=AC,Number=A,Type=Integer,Description=\"Allele count\">\n"
    "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Allele frequency\">\n"
    "##INFO=<ID=SRC,Number=1,Type=String,Description=\"Source\">\n"
    "##INFO=<ID=DB,Number=0,Type=Flag,Description=\"Known\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##FORMAT=<ID=GQ,Number=1,Type=Integer,Description=\"Quality\">\n"
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Allelic depths\">\n"
    "##FORMAT=<ID=HQ,Number=R,Type=Float,Description=\"Allele qualities\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\tD\n";

// Sites of every type, multi-allelic ones of one type and of several.
const QByteArray types = header
    + "1\t100\tsnp\tA\tG\t50\tPASS\tDP=12;AC=1;AF=0.5;DB\tGT:DP:GQ:AD\t0/1:12:30:6,6\t0/0:8:10:8,0\t./.:.:.:.,.\t1:20:40:0,20\n"
      "1\t200\tsnps\tA\tG,T\t20\tq10\tDP=5;AC=1,.;AF=.,0.25\tGT:DP:GQ:AD\t1/2:15:25:0,7,8\t0/2:9:.:5,.,4\t./1:11:22:.,5,6\t2:30:50:0,0,30\n"
      "1\t300\tindel\tAT\tA\t.\t.\t.\tGT:DP:GQ:AD\t0|.:10:20:10,.\t1|1:.:30:0,12\t0/0:25:99:25,0\t0:5:5:5,0\n"
      "1\t400\tmnpindel\tAC\tGT,A\t40\tPASS\tDP=30;SRC=x\tGT:DP:GQ:AD\t0/1:40:60:20,20,0\t0/2:10:20:5,.,5\t1/2:3:3:.\t.:.:.:.\n"
      "1\t500\tmnp\tAC\tGT\t35\tq10\tDP=8\tGT:DP\t1/1:50\t0/1:.\t0/0:9\t1:2\n"
      "1\t600\tref\tA\t.\t60\tPASS\tDP=100\tGT:DP:GQ\t0/0:30:50\t0/0:10:10\t./.:.:.\t0:7:9\n"
      "1\t700\tsv\tA\t<DEL>\t70\tPASS\tDP=3\tGT:DP:GQ\t0/1:11:21\t1/1:12:.\t0/0:.:30\t1:1:1\n"
      "1\t800\tsnpother\tA\tG,GT\t45\tPASS\tDP=11\tGT:DP:GQ:AD\t0/2:20:30:10,0,10\t0/1:20:30:10,10,0\t1/2:20:30:0,10,10\t0:20:30:20,0,0\n"
      "1\t900\tsnpindel\tA\tG,AT\t45\tPASS\tDP=11;DB\tGT:DP:GQ\t0/2:20:30\t0/1:20:30\t1/2:20:30\t./.:20:30\n"
      "1\t950\tlower\tac\tat\t45\tPASS\tDP=11\tGT\t0/1\t0/0\t./1\t1\n"
      "1\t960\toverlap\tA\t*,G\t45\tPASS\tDP=11\tGT\t0/1\t0/2\t0|.\t2\n";

// Alleles in lower and mixed case: one base against one differs by case
// (A>a is a SNP), longer alleles do not (AC>ac is the reference).
const QByteArray caseTypes = header
    + "1\t10\tupperlower\tA\ta\t.\t.\t.\tGT\t0/1\t0/0\t1/1\t0\n"
      "1\t20\tlowerupper\ta\tA\t.\t.\t.\tGT\t0/1\t0/0\t./1\t1\n"
      "1\t30\tlowerboth\ta\ta,c\t.\t.\t.\tGT\t0/1\t0/2\t1/1\t0\n"
      "1\t40\tlowerx\tA\tx,X\t.\t.\t.\tGT\t0/1\t0/2\t1/2\t0\n"
      "1\t50\tmnpcase\tAC\tac,Ac,aT\t.\t.\t.\tGT\t0/1\t2/3\t0/3\t1\n"
      "1\t60\tmnplower\tac\tCA,ta\t.\t.\t.\tGT\t0/1\t0/2\t1|2\t0\n"
      "1\t70\tmnpmixed\tACGT\tAgcT\t.\t.\t.\tGT\t0/1\t0/0\t./.\t1\n"
      "1\t80\tindelcase\tA\taC,AC\t.\t.\t.\tGT\t0/1\t0/2\t1/2\t0\n"
      "1\t90\tdelcase\tACT\taT,a\t.\t.\t.\tGT\t0/1\t0/2\t1/2\t.\n"
      "1\t100\tsnpmixed\tACG\taTg,AtG\t.\t.\t.\tGT\t0/1\t0/2\t0/0\t2\n"
      "1\t110\trefsnp\tAA\taa,AC\t.\t.\t.\tGT\t0/1\t0/2\t0/0\t1\n";

// Vectors whose elements are missing here and there, and tags absent.
const QByteArray missing = header
    + "1\t1\tfirst\tA\tG,T\t20\t.\tDP=1;AC=.,1;AF=0.25,.\tGT:DP:GQ:AD:HQ\t0/1:12:30:.,6,1:.,1,2\t0/0:8:10:8,.,0:1,.,2\t./.:.:.:.:.\t1:20:40:0,20,.:1,2,.\n"
      "1\t2\tsecond\tA\tG,T\t20\t.\tDP=20;AC=1,.;AF=.,0.25\tGT:DP:GQ:AD:HQ\t0/1:12:30:.,6,1:.,1,2\t0/0:8:10:8,.,0:1,.,2\t./.:.:.:.:.\t1:20:40:0,20,.:1,2,.\n"
      "1\t3\tboth\tA\tG,T\t20\t.\tDP=5;AC=.,.;AF=.,.\tGT:DP:GQ:AD:HQ\t0/1:12:30:.,6,1:.,1,2\t0/0:8:10:8,.,0:1,.,2\t./.:.:.:.:.\t1:20:40:0,20,.:1,2,.\n"
      "1\t4\tnone\tA\tG,T\t20\t.\tDP=5;AC=1,2;AF=0.1,0.2\tGT:DP:GQ\t0/1:12:30\t0/0:8:10\t./.:.:.\t1:20:40\n"
      "1\t5\tdots\tA\tG\t.\t.\tDP=.;AC=.;AF=.\tGT:GQ:AD\t0/1:30:.,6\t0/0:10:8,0\t./.:.:.\t1:40:0,20\n"
      "1\t6\tflag\tA\tG\t20\t.\tDP=3;AC=1;AF=0.5;DB\tGT:GQ:AD\t1/1:5:0,6\t0/1:25:8,3\t0|.:40:3,.\t./1:.:0,.\n"
      "1\t7\tbare\tA\tG\t.\t.\t.\tGT:GQ\t0/0:50\t0/0:10\t.|1:40\t0:.\n";

// Haploid, diploid and polyploid calls side by side, phased and not, half
// missing.
const QByteArray ploidy = header
    + "1\t10\th1\tA\tC\t30\tPASS\tDP=40\tGT:DP:GQ\t1:10:20\t0:30:40\t.:5:5\t1/1:9:19\n"
      "1\t20\th2\tA\tC,G\t31\tPASS\tDP=9\tGT:DP:GQ\t2:10:20\t./1:30:40\t0|.:5:5\t.|1:10:20\n"
      "1\t30\th3\tA\tC\t29\tq10\tDP=11\tGT:DP:GQ\t0:10:20\t.:30:40\t1|0:15:25\t0/0:10:20\n"
      "1\t40\th4\tA\tC\t90\tPASS\tDP=50\tDP:GT\t10:1\t5:0/1\t30:./.\t20:.\n"
      "1\t50\tp1\tA\tC,G\t40\tPASS\tDP=12\tGT:DP:GQ\t0/0/1:10:20\t1/1/1:30:40\t0/0/0:5:5\t1/0/1:10:20\n"
      "1\t60\tp2\tA\tC,G\t41\tPASS\tDP=13\tGT:DP:GQ\t1/2/1:10:20\t0|1|2:30:40\t2/2/2/2:5:5\t0/0/.:10:20\n";

const QByteArray groups = "A,B\t-\tAB\nC,D\t-\tCD\nD\t-\tDalone\n";

// The files of a run, or a failure's text under "failed".
FileContents splitWith(const QString &program, const QString &directory, const QStringList &arguments)
{
    QDir(directory + "/out").removeRecursively();
    const QByteArray out = programOutput(program, arguments, directory);
    if (out.startsWith("failed"))
        return {{"failed", out}};
    FileContents files = readDirectory(directory + "/out");
    for (auto file = files.begin(); file != files.end(); ++file)
        *file = columnLineAndRecords(*file);
    return files;
}

FileContents ostrelSplit(const QString &directory, const QStringList &options)
{
    return splitWith(OSTREL_SPLIT, directory, QStringList{"-q", "-Ov", "-o", "out"} + options + QStringList{"in.vcf"});
}

FileContents bcftoolsSplit(const QString &directory, const QStringList &options)
{
    return splitWith(BCFTOOLS, directory, QStringList{"+split", "-o", "out"} + options + QStringList{"in.vcf"});
}

// bcftools +split tests each file's record as it builds it, which tells no
// variant type: there every record is TYPE "ref". A site's type is the
// same for all files, so bcftools view -i/-e on the whole input tells
// which records every file holds.
FileContents bcftoolsTypeSplit(const QString &directory, const QStringList &options)
{
    const QByteArray kept = programOutput(BCFTOOLS, QStringList{"view", "--no-version", "-o", "kept.vcf"}
                                              + options.mid(0, 2) + QStringList{"in.vcf"},
                                          directory);
    if (kept.startsWith("failed"))
        return {{"failed", kept}};
    return splitWith(BCFTOOLS, directory, QStringList{"+split", "-o", "out"} + options.mid(2) + QStringList{"kept.vcf"});
}

} // namespace

class TestFilters : public QObject
{
    Q_OBJECT

private slots:
    void filesAsBcftools_data();
    void filesAsBcftools();
    void typesAsBcftoolsView_data();
    void typesAsBcftoolsView();
    void altOnlyAsGenotypeAlt_data();
    void altOnlyAsGenotypeAlt();
    void bareTagsAsHeaderDeclares_data();
    void bareTagsAsHeaderDeclares();
    void documentedExamplesAsBcftools();
};

void TestFilters::filesAsBcftools_data()
{
    QTest::addColumn<QByteArray>("vcf");
    QTest::addColumn<QStringList>("options");

    const char *const expressions[] = {
        // What users write most.
        "GT=\"alt\"", "FMT/DP>=10 & GQ>=20", "QUAL>30", "FILTER=\"PASS\"", "INFO/DP>10", "FMT/DP>=10 & GT=\"alt\"",
        // Every operator, on site and sample values.
        "QUAL<30", "QUAL<=31", "QUAL=45", "QUAL==20", "QUAL!=20", "QUAL>=31", "QUAL=\".\"", "QUAL!=\".\"",
        "FMT/GQ<20", "FMT/GQ<=20", "FMT/GQ=30", "FMT/GQ==30", "FMT/GQ!=30", "FMT/GQ>=30", "FMT/GQ>30",
        // Missing values: ".", absent tags, vectors with missing elements.
        "INFO/DP=\".\"", "INFO/DP!=\".\"", "INFO/DP<5", "INFO/AC=\".\"", "INFO/AC!=\".\"", "INFO/AC<5", "INFO/AC>0",
        "INFO/AF=\".\"", "INFO/AF!=\".\"", "INFO/AF<0.3", "INFO/AF!=0.25", "INFO/SRC=\".\"", "INFO/SRC!=\"x\"",
        "INFO/DB=1", "FMT/DP=\".\"", "FMT/DP!=\".\"", "FMT/AD=\".\"", "FMT/AD!=\".\"", "FMT/AD<1", "FMT/AD>5",
        "FMT/AD!=0", "FMT/HQ=\".\"", "FMT/HQ!=\".\"", "FMT/HQ>1.5", "GQ<25", "AD>5", "AF<0.3",
        // Indexes.
        "INFO/AC[0]=1", "INFO/AC[1]=1", "INFO/AC[1]=\".\"", "INFO/AC[1]<5", "INFO/AC[*]=1", "INFO/AF[1]=\".\"",
        "INFO/AF[1]<1", "INFO/DP[1]>5", "FMT/AD[*:0]=\".\"", "FMT/AD[*:1]>4", "FMT/AD[*:2]!=0", "FMT/HQ[*:1]<2",
        // Genotypes.
        "GT=\"ref\"", "GT=\"mis\"", "GT=\"het\"", "GT=\"hom\"", "GT=\"AA\"", "GT=\"RA\"", "GT=\"A\"", "GT=\"R\"",
        "GT!=\"alt\"", "GT!=\"mis\"", "GT=\"RR\"", "GT=\"AR\"", "GT=\"Aa\"", "GT!=\"AA\"",
        // Logic: & and | within one sample, && and || across samples.
        "GT=\"alt\" && FMT/GQ>20", "GT=\"alt\" & FMT/GQ>20", "GT=\"alt\" || FMT/GQ>20", "GT=\"alt\" | FMT/GQ>20",
        "GT!=\"alt\" & FMT/GQ>20", "QUAL>10 | GT=\"alt\"", "QUAL>10 || GT=\"alt\" & FMT/GQ>20",
        "(QUAL>30 || INFO/DP<6) && GT=\"het\"", "FILTER=\"PASS\" & FMT/AD[*:1]>=3 | GT=\"mis\"",
        // & binds before &&, | before ||, and both before either.
        "QUAL>30 && FMT/DP>=10 & FMT/GQ>=20", "GT=\"alt\" & FMT/DP>=20 || FMT/GQ>=50",
        "GT=\"alt\" || FMT/DP>=20 | FMT/GQ>=50", "GT=\"alt\" | FMT/DP>=20 & FMT/GQ>=50",
        "(GT=\"alt\" | FMT/DP>=20) & FMT/GQ>=50"};
    const struct
    {
        const char *name;
        const QByteArray &vcf;
    } cohorts[] = {{"types", types}, {"missing", missing}, {"ploidy", ploidy}};
    for (const auto &cohort : cohorts) {
        for (const char *expression : expressions) {
            for (const char *option : {"-i", "-e"}) {
                const QString text = QString::fromUtf8(expression);
                QTest::addRow("%s: %s %s", cohort.name, option, expression) << cohort.vcf << QStringList{option, text};
                QTest::addRow("%s: %s %s, groups", cohort.name, option, expression)
                    << cohort.vcf << QStringList{option, text, "-S", "groups.txt"};
            }
        }
    }
}

// The same file names, column lines and records as bcftools +split.
void TestFilters::filesAsBcftools()
{
    QFETCH(QByteArray, vcf);
    QFETCH(QStringList, options);

    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), vcf);
    writeFile(dir.filePath("groups.txt"), groups);
    const FileContents theirs = bcftoolsSplit(dir.path(), options);
    QVERIFY2(!theirs.contains("failed"), theirs.value("failed").constData());
    QVERIFY(!theirs.isEmpty());
    const FileContents ours = ostrelSplit(dir.path(), options);
    QVERIFY2(!ours.contains("failed"), ours.value("failed").constData());
    QCOMPARE(ours.keys(), theirs.keys());
    for (auto file = theirs.cbegin(); file != theirs.cend(); ++file)
        QCOMPARE(ours.value(file.key()), file.value());
}

void TestFilters::typesAsBcftoolsView_data()
{
    QTest::addColumn<QByteArray>("vcf");
    QTest::addColumn<QStringList>("options");  // ostrel-split's
    QTest::addColumn<QStringList>("site");     // bcftools view's
    QTest::addColumn<QStringList>("samples");  // bcftools +split's, after

    const QStringList none;
    for (const char *type : {"snp", "indel", "mnp", "ref", "other", "bnd", "overlap", "SNPs"}) {
        for (const char *op : {"=", "!=", "~", "!~"}) {
            const QString expression = QStringLiteral("TYPE%1\"%2\"").arg(op, type);
            for (const char *option : {"-i", "-e"}) {
                QTest::addRow("%s %s", option, qPrintable(expression))
                    << types << QStringList{option, expression} << QStringList{option, expression} << none;
            }
        }
    }
    for (const char *type : {"snp", "indel", "mnp", "ref", "other"}) {
        for (const char *op : {"=", "~"}) {
            const QString expression = QStringLiteral("TYPE%1\"%2\"").arg(op, type);
            QTest::addRow("-i %s, lower and mixed case", qPrintable(expression))
                << caseTypes << QStringList{"-i", expression} << QStringList{"-i", expression} << none;
        }
    }
    QTest::newRow("TYPE=\"snp\" && GT=\"alt\"") << types << QStringList{"-i", "TYPE=\"snp\" && GT=\"alt\""}
                                                << QStringList{"-i", "TYPE=\"snp\""}
                                                << QStringList{"-i", "GT=\"alt\""};
    QTest::newRow("TYPE~\"indel\" & FMT/DP>=10, groups")
        << types << QStringList{"-i", "TYPE~\"indel\" & FMT/DP>=10", "-S", "groups.txt"}
        << QStringList{"-i", "TYPE~\"indel\""} << QStringList{"-i", "FMT/DP>=10", "-S", "groups.txt"};
}

// TYPE as bcftools view reads it, the rest as bcftools +split.
void TestFilters::typesAsBcftoolsView()
{
    QFETCH(QByteArray, vcf);
    QFETCH(QStringList, options);
    QFETCH(QStringList, site);
    QFETCH(QStringList, samples);

    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), vcf);
    writeFile(dir.filePath("groups.txt"), groups);
    const FileContents theirs = bcftoolsTypeSplit(dir.path(), site + samples);
    QVERIFY2(!theirs.contains("failed"), theirs.value("failed").constData());
    const FileContents ours = ostrelSplit(dir.path(), options);
    QVERIFY2(!ours.contains("failed"), ours.value("failed").constData());
    QCOMPARE(ours, theirs);
}

void TestFilters::altOnlyAsGenotypeAlt_data()
{
    QTest::addColumn<QByteArray>("vcf");

    QTest::newRow("multi-allelic, mixed types") << types;
    QTest::newRow("missing fields") << missing;
    QTest::newRow("haploid, ./1, 0|., GT not first") << ploidy;
}

namespace {

// Whether a sample's GT field holds an allele other than 0 (".": none).
bool holdsOtherAllele(const QByteArray &genotype)
{
    for (const QByteArray &allele : genotype.split('|').join('/').split('/')) {
        if (allele != "0" && allele != ".")
            return true;
    }
    return false;
}

// Each file's records as --alt-only keeps them: a record whose FORMAT does
// not start with GT, or one where the sample's GT holds an allele other than 0.
FileContents altOnlyRecords(const FileContents &all)
{
    FileContents kept;
    for (auto file = all.cbegin(); file != all.cend(); ++file) {
        QByteArray records;
        for (const QByteArray &line : file.value().split('\n')) {
            const QByteArrayList fields = line.split('\t');
            if (line.startsWith('#') || (!line.isEmpty() && (!fields.value(8).startsWith("GT")
                                                             || holdsOtherAllele(fields.value(9).split(':').first()))))
                records += line + '\n';
        }
        kept.insert(file.key(), records);
    }
    return kept;
}

} // namespace

// --alt-only and -i 'GT="alt"' part where bcftools calls a genotype missing
// though it holds an ALT allele (./1, .|1), and on records without GT first
// in FORMAT, which --alt-only never drops; elsewhere they keep the same
// records, and -i 'GT="alt"' those of bcftools +split.
void TestFilters::altOnlyAsGenotypeAlt()
{
    QFETCH(QByteArray, vcf);

    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), vcf);
    const FileContents theirs = bcftoolsSplit(dir.path(), {"-i", "GT=\"alt\""});
    QVERIFY2(!theirs.contains("failed"), theirs.value("failed").constData());
    const FileContents genotypeAlt = ostrelSplit(dir.path(), {"-i", "GT=\"alt\""});
    QCOMPARE(genotypeAlt, theirs);
    const FileContents altOnly = ostrelSplit(dir.path(), {"--alt-only"});
    QCOMPARE(altOnly, altOnlyRecords(ostrelSplit(dir.path(), {})));
    FileContents whereAlike;
    for (auto file = altOnly.cbegin(); file != altOnly.cend(); ++file) {
        QByteArray records;
        for (const QByteArray &line : file.value().split('\n')) {
            const QByteArrayList fields = line.split('\t');
            const QByteArray genotype = fields.value(9).split(':').first();
            if (line.startsWith('#') || (fields.value(8).startsWith("GT") && !genotype.contains('.')))
                records += line + '\n';
        }
        whereAlike.insert(file.key(), records);
    }
    for (auto file = whereAlike.cbegin(); file != whereAlike.cend(); ++file) {
        QByteArray records;
        for (const QByteArray &line : genotypeAlt.value(file.key()).split('\n')) {
            if (!line.isEmpty() && (line.startsWith('#') || file.value().contains('\n' + line + '\n')))
                records += line + '\n';
        }
        QCOMPARE(records, file.value());
    }
}

void TestFilters::bareTagsAsHeaderDeclares_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QByteArray>("message");  // stderr's line, empty when it splits

    QTest::newRow("FORMAT alone") << "GQ>=20" << QByteArray();
    QTest::newRow("INFO alone") << "AC>0" << QByteArray();
    QTest::newRow("both") << "DP>10"
                          << QByteArray("The filter's tag DP is both INFO and FORMAT in the header: "
                                        "write INFO/DP or FMT/DP");
    QTest::newRow("neither") << "XX>1"
                             << QByteArray("The filter's tag XX is declared in the header neither as "
                                           "INFO nor as FORMAT");
}

// A bare tag is the INFO or FORMAT tag the header declares; where it
// declares both or neither, bcftools refuses to guess and so does the run.
void TestFilters::bareTagsAsHeaderDeclares()
{
    QFETCH(QString, expression);
    QFETCH(QByteArray, message);

    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), types);
    const FileContents theirs = bcftoolsSplit(dir.path(), {"-i", expression});
    const FileContents ours = ostrelSplit(dir.path(), {"-i", expression});
    QCOMPARE(theirs.contains("failed"), !message.isEmpty());
    if (message.isEmpty()) {
        QCOMPARE(ours, theirs);
        return;
    }
    QVERIFY2(ours.value("failed").trimmed().endsWith(message), ours.value("failed").constData());
}

// Each `ostrel-split -i '…'` and `-e '…'` example of the README (in its
// command blocks) and of docs/options.md, on the cohorts, keeps what
// bcftools +split keeps.
void TestFilters::documentedExamplesAsBcftools()
{
    const QRegularExpression example(QStringLiteral("(?:^|`)ostrel-split (-i|-e) '([^']+)' "),
                                     QRegularExpression::MultilineOption);
    for (const char *path : {OSTREL_README, OSTREL_OPTIONS_DOC}) {
        QFile document(QString::fromUtf8(path));
        QVERIFY2(document.open(QIODevice::ReadOnly), path);
        int examples = 0;
        for (const QRegularExpressionMatch &match : example.globalMatch(QString::fromUtf8(document.readAll()))) {
            QTemporaryDir dir;
            const QStringList options{match.captured(1), match.captured(2)};
            for (const QByteArray &vcf : {types, missing, ploidy}) {
                writeFile(dir.filePath("in.vcf"), vcf);
                const FileContents theirs = bcftoolsSplit(dir.path(), options);
                QVERIFY2(!theirs.contains("failed"), theirs.value("failed").constData());
                QCOMPARE(ostrelSplit(dir.path(), options), theirs);
            }
            ++examples;
        }
        QVERIFY2(examples > 0, qPrintable(QStringLiteral("no -i or -e example in ") + path));
    }
}

QTEST_GUILESS_MAIN(TestFilters)
#include "tst_filters.moc"
