// -i/-e where bcftools' language has edges, against bcftools +split with
// the same expression over every kind of input: quoted comma lists, flags
// absent and present, GT on lines without it, names in any case, how & and
// && bind against | and ||, ID~, sample subscripts. And what bcftools
// refuses against the header (a tag or FILTER it does not define, a text
// compared with a number), which the run and --plan refuse alike before
// anything is created.

#include "inputkinds.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray cohort =
    "##fileformat=VCFv4.2\n"
    "##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
    "##FILTER=<ID=q10,Description=\"Low quality\">\n"
    "##contig=<ID=1,length=100000>\n"
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##INFO=<ID=AC,Number=A,Type=Integer,Description=\"Allele count\">\n"
    "##INFO=<ID=CB,Number=1,Type=String,Description=\"Caller\">\n"
    "##INFO=<ID=CSQ,Number=.,Type=String,Description=\"Consequence\">\n"
    "##INFO=<ID=DB,Number=0,Type=Flag,Description=\"Known\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##FORMAT=<ID=GQ,Number=1,Type=Integer,Description=\"Quality\">\n"
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Allelic depths\">\n"
    "##FORMAT=<ID=FT,Number=1,Type=String,Description=\"Sample filter\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\n"
    "1\t100\trs1\tA\tG\t50\tPASS\tDP=12;AC=1;CB=BC;DB\tGT:DP:GQ:AD:FT\t0/1:20:5:1,9:ok\t0/0:5:50:9,1:bad\t./.:.:.:.,.:.\n"
    "1\t200\trs22\tA\tG,T\t20\tq10\tDP=5;AC=1,2;CB=BI;CSQ=a,b\tGT:DP:GQ:AD:FT\t1/2:20:50:0,7,8:bad\t0/2:5:5:5,.,4:ok\t./1:11:22:.,5,6:ok\n"
    "1\t300\tx3\tAT\tA\t.\t.\tCB=BC,BI\tGT:DP:GQ:AD\t0|.:5:5:10,.\t1|1:.:30:0,12\t0/0:25:99:25,0\n"
    "1\t400\t.\tAC\tGT,A\t40\tPASS\tDP=30;CB=XX;DB\tDP:GQ:FT\t40:60:ok\t10:20:bad\t3:3:ok\n"
    "1\t500\t.\tAC\tGT\t35\tq10\tDP=8;CSQ=b\tGT:DP:AD\t1/1:50:2,8\t0/1:.:6,6\t0/0:9:9,0\n"
    "1\t600\t.\tA\tG\t50\tPASS\tDP=9\tGT:DP:GQ\t0/1:20:50\t0/0:5:5\t0/0:5:5\n"
    "1\t700\trs7\tA\tG\t30\tPASS\tDP=.;CB=BI;CSQ=c;AC=.\tGT:DP:GQ:AD:FT\t0/0/1:7:7:3,4:ok,bad\t1/1/1:8:8:0,8:bad\t"
    "0/0/0:9:9:9,0:ok\n";

// Files of two samples, so that "in one sample" and "in any sample" part:
// as -S and as -G lists them.
const QByteArray groups = "A,B\t-\tAB\nB,C\t-\tBC\nC\t-\tC\n";
const QByteArray sampleGroups = "A\t-\tAB\nB\t-\tAB,BC\nC\t-\tBC,C\n";
// Every file of two samples: FMT/TAG[1:N] reads the second.
const QByteArray pairs = "A,B\t-\tAB\nC,B\t-\tCB\n";

// The column line and records of each file.
FileContents recordsOf(FileContents files)
{
    for (auto file = files.begin(); file != files.end(); ++file)
        *file = columnLineAndRecords(*file);
    return files;
}

FileContents bcftoolsSplit(const QString &directory, const QStringList &options,
                           const QString &input = QStringLiteral("cohort.vcf"))
{
    QDir(directory + "/theirs").removeRecursively();
    const QByteArray out = programOutput(BCFTOOLS, QStringList{"+split", "-o", "theirs"} + options + QStringList{input},
                                         directory);
    if (out.startsWith("failed"))
        return {{"failed", out}};
    return recordsOf(readDirectory(directory + "/theirs"));
}

} // namespace

class TestFilterEdges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void edgesAsBcftools_data();
    void edgesAsBcftools();
    void refusedAsBcftools_data();
    void refusedAsBcftools();
    void commaListsNoted_data();
    void commaListsNoted();
    void negatedAsOtherOption_data();
    void negatedAsOtherOption();
    void pastLastAsFilledUp_data();
    void pastLastAsFilledUp();

private:
    QTemporaryDir dir;
};

void TestFilterEdges::initTestCase()
{
    QCOMPARE(writeInputKinds(dir.path(), cohort), QByteArray());
    writeFile(dir.filePath("groups.txt"), groups);
    writeFile(dir.filePath("samplegroups.txt"), sampleGroups);
    writeFile(dir.filePath("pairs.txt"), pairs);
}

void TestFilterEdges::edgesAsBcftools_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QStringList>("options");

    const char *const expressions[] = {
        // A quoted text with commas is each of its parts.
        "INFO/CB=\"BC,BI\"", "INFO/CB!=\"BC,BI\"", "INFO/CB=\"BI\"", "INFO/CSQ=\"b,c\"", "INFO/CSQ!=\"b\"",
        "FMT/FT=\"ok,bad\"", "FMT/FT!=\"ok,xx\"", "FT=\"bad,zz\"",
        // A flag is 0 where absent, 1 where present.
        "INFO/DB=0", "INFO/DB<1", "INFO/DB!=0", "INFO/DB=1", "DB>0",
        // GT on a line whose FORMAT has none: no class holds, != holds.
        "GT=\"mis\"", "GT!=\"mis\"", "GT!=\"het\"", "GT=\"ref\"",
        // Names in any case; GT's classes in any case but Aa.
        "qual>30", "Qual<=35", "filter=\"PASS\"", "Filter!=\"q10\"", "id=\"rs1\"", "n_alt=2", "info/DP>10",
        "Format/GQ>25", "fmt/DP<10", "GT=\"Het\"", "GT=\"HOM\"", "GT=\"aa\"", "GT=\"Aa\"", "GT=\"aA\"", "GT=\"rA\"",
        "GT=\"Alt\"", "GT=\"MIS\"", "GT~\"het\"", "GT!~\"Het\"", "GT!~\"mis\"",
        // & and && bind before | and ||, each from the right.
        "FILTER=\"PASS\" | QUAL<30 && FILTER=\"q10\"", "FILTER=\"PASS\" || QUAL<30 & FILTER=\"q10\"",
        "FMT/DP>100 | FMT/DP>=15 && FMT/GQ>=30", "GT=\"ref\" & (FMT/DP>=15 && FMT/GQ>=30)",
        "GT=\"ref\" & (FMT/DP>=15 || FMT/GQ>=30)", "(QUAL>10 || GT=\"alt\") & FMT/GQ<10",
        "(QUAL<10 || GT=\"alt\") & FMT/GQ<10", "FMT/GQ<10 & QUAL>10 && GT=\"alt\"", "QUAL>10 && GT=\"alt\" & FMT/GQ<10",
        "GT=\"alt\" || FMT/DP>=20 | FMT/GQ>=50", "(FMT/GQ>30 || FMT/DP>100) & FMT/DP>15",
        // | of a site and a sample test holds in the sample test's samples.
        "GT=\"het\" & (QUAL>10 | FMT/GQ>40)", "(FMT/GQ>40 | QUAL>10) & GT=\"het\"", "GT=\"het\" && (QUAL>10 | FMT/GQ>40)",
        // & of that and a site test holds where both sides do, though no
        // one sample may.
        "(QUAL>10 | GT=\"RR\") & INFO/DP>1", "INFO/DP>1 & (FMT/GQ>90 | INFO/DB=1)", "(QUAL>10 | GT=\"RR\") & GT=\"het\"",
        // ID by a regular expression.
        "ID~\"rs\"", "ID!~\"rs\"", "ID~\"^rs2\"", "ID~\"RS/i\"", "ID~\"rs2\\+\"",
        // Sample and value subscripts, the sample counted in the file.
        "FMT/AD[:1]>5", "FMT/AD[*:1]>5", "FMT/AD[0:1]>5", "FMT/AD[0:0]>5", "FMT/AD[0:*]>5", "FMT/AD[0:]>5",
        "AD[0:1]>5", "FMT/AD[*]>5", "FMT/AD[0:1]>5 & GT=\"het\"", "FMT/AD[0:1]>5 | GT=\"ref\"",
        // GT's classes at any ploidy: 0/0/1 is RA, 1/1/1 AA, 0/0/0 RR.
        "GT=\"RA\"", "GT=\"AR\"", "GT=\"AA\"", "GT=\"RR\"", "GT!=\"RR\"", "GT=\"hom\"",
        // INFO indexes by Number: a tag of one value is read whole, a text's
        // index past its last part is missing.
        "INFO/CB[0]=\"BI\"", "INFO/CB[1]!=\"BC\"", "INFO/DP[0]=\".\"", "INFO/DP[2]!=\".\"", "INFO/CSQ[1]!=\"b\"",
        "INFO/CSQ[1]=\".\"", "INFO/CSQ[0]=\"b\"", "INFO/AC[0]=\".\"",
        // A FORMAT tag of one value without [S:N]: its first part.
        "FMT/FT=\"bad\"", "FMT/FT!=\"ok\"", "FMT/FT[*:1]=\"bad\"", "FMT/FT[0:1]=\".\""};
    // Every expression on the plain input; a sample of them on every kind.
    for (const char *expression : expressions) {
        for (const char *option : {"-i", "-e"}) {
            const QString text = QString::fromUtf8(expression);
            QTest::addRow("%s %s", option, expression) << inputKinds().first() << QStringList{option, text};
            QTest::addRow("%s %s, groups", option, expression)
                << inputKinds().first() << QStringList{option, text, "-S", "groups.txt"};
        }
    }
    for (const char *expression : {"INFO/CB=\"BC,BI\"", "INFO/DB=0", "GT!=\"mis\"", "FMT/AD[0:1]>5"})
        KindRows(expression) << QStringList{"-i", QString::fromUtf8(expression), "-S", "groups.txt"};
    KindRows("-G, FMT/FT=\"ok,bad\"") << QStringList{"-e", "FMT/FT=\"ok,bad\"", "-G", "samplegroups.txt"};
    for (const char *expression : {"FMT/AD[1:1]>5", "FMT/GQ[1:0]<10 || GT=\"alt\""})
        KindRows(qPrintable(QStringLiteral("pairs, ") + expression)) << QStringList{"-i", QString::fromUtf8(expression), "-S", "pairs.txt"};
}

// The same files, column lines and records as bcftools +split.
void TestFilterEdges::edgesAsBcftools()
{
    QFETCH(InputKind, kind);
    QFETCH(QStringList, options);

    const FileContents theirs = bcftoolsSplit(dir.path(), options);
    QVERIFY2(!theirs.contains("failed"), theirs.value("failed").constData());
    QVERIFY(!theirs.isEmpty());
    const FileContents ours = recordsOf(splitInputKind(dir.path(), kind, options));
    QVERIFY2(!ours.contains("failed"), ours.value("failed").constData());
    QCOMPARE(ours, theirs);
}

void TestFilterEdges::refusedAsBcftools_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("message");

    const struct
    {
        const char *expression;
        const char *message;
    } refused[] = {
        {"INFO/DPP>10", "The filter's tag INFO/DPP is not defined in the header (nearest: INFO/DP, FMT/DP)"},
        {"FMT/GQQ<20", "The filter's tag FMT/GQQ is not defined in the header (nearest: FMT/GQ)"},
        {"FORMAT/gq<20", "The filter's tag FORMAT/gq is not defined in the header (nearest: FORMAT/GQ)"},
        {"QUAL>1 && INFO/CBB=\"x\"", "The filter's tag INFO/CBB is not defined in the header (nearest: INFO/CB)"},
        {"FMT/ADD[0:1]>2", "The filter's tag FMT/ADD is not defined in the header (nearest: FMT/AD)"},
        {"GQQ<20", "The filter's tag GQQ is declared in the header neither as INFO nor as FORMAT (nearest: GQ)"},
        {"FILTER=\"pass\"", "The filter's FILTER pass is not defined in the header (nearest: PASS)"},
        {"FILTER~\"q10;q20\"", "The filter's FILTER q20 is not defined in the header (nearest: q10)"},
        {"INFO/CSQ>3", "The filter compares a String tag with a number: INFO/CSQ>3"},
        {"INFO/CB=3", "The filter compares a String tag with a number: INFO/CB=3"},
        {"FMT/FT!=1", "The filter compares a String tag with a number: FMT/FT!=1"},
        {"INFO/DP=\"10\"", "The filter compares a number with a text: INFO/DP=\"10\""},
        {"FMT/GQ!=\"x\"", "The filter compares a number with a text: FMT/GQ!=\"x\""},
        {"INFO/DB=\"x\"", "The filter compares a number with a text: INFO/DB=\"x\""},
        {"!(GQ>20)", "The filter puts ! before a FORMAT tag: GQ>20"},
        {"QUAL>1 && !(CB=\"BC\" | AD>3)", "The filter puts ! before a FORMAT tag: AD>3"},
        {"FMT/AD[1:0]>5", "The filter's sample index is too large: FMT/AD[1:0]>5 (a file may hold only 1, counted from 0)"},
    };
    for (const auto &each : refused) {
        for (const char *option : {"-i", "-e"}) {
            QTest::addRow("%s %s", option, each.expression)
                << inputKinds().first() << QStringList{option, QString::fromUtf8(each.expression)}
                << QByteArray(each.message);
        }
    }
    KindRows("-e INFO/DPP>10") << QStringList{"-e", "INFO/DPP>10"}
                               << QByteArray("The filter's tag INFO/DPP is not defined in the header "
                                             "(nearest: INFO/DP, FMT/DP)");
    KindRows("-i FILTER=\"pass\"") << QStringList{"-i", "FILTER=\"pass\""}
                                   << QByteArray("The filter's FILTER pass is not defined in the header "
                                                 "(nearest: PASS)");
    // bcftools +split refuses a sample past those of any one file.
    const QByteArray pastSamples = "The filter's sample index is too large: FMT/AD[2:0]>5 (a file may hold only 2, "
                                   "counted from 0)";
    KindRows("pairs, FMT/AD[2:0]>5") << QStringList{"-i", "FMT/AD[2:0]>5", "-S", "pairs.txt"} << pastSamples;
    KindRows("groups, FMT/AD[1:0]>5") << QStringList{"-e", "FMT/AD[1:0]>5", "-S", "groups.txt"}
                                      << QByteArray("The filter's sample index is too large: FMT/AD[1:0]>5 (a file "
                                                    "may hold only 1, counted from 0)");
}

// bcftools refuses the expression too; the run and its plan refuse it with
// one line and exit status 2, and create nothing.
void TestFilterEdges::refusedAsBcftools()
{
    QFETCH(InputKind, kind);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, message);

    QVERIFY(bcftoolsSplit(dir.path(), options).contains("failed"));
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const SplitEnd run = splitEndOn(dir.path(), kind, QStringList{"-o", "out"} + options);
    QCOMPARE(run.err, message + '\n');
    QCOMPARE(run.exitCode, 2);
    const SplitEnd plan = splitEndOn(dir.path(), kind, QStringList{"--plan", "-o", "out"} + options);
    QCOMPARE(plan.err, run.err);
    QCOMPARE(plan.exitCode, 2);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestFilterEdges::commaListsNoted_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QByteArray>("err");

    const QByteArray note = "Note: the filter reads a comma in a text as \"or\", as bcftools does: ";
    KindRows("INFO and FORMAT") << "INFO/CB=\"BC,BI\" || FMT/FT!=\"ok,xx\""
                                << note + "INFO/CB=\"BC,BI\", FMT/FT!=\"ok,xx\"\n";
    KindRows("no comma") << "INFO/CB=\"BC\"" << QByteArray();
    KindRows("ID is no tag") << "INFO/DP>5 && ID=\"rs1,rs22\"" << QByteArray();
}

// As bcftools warns of it, the run notes each text it reads as a list.
void TestFilterEdges::commaListsNoted()
{
    QFETCH(InputKind, kind);
    QFETCH(QString, expression);
    QFETCH(QByteArray, err);

    QDir(dir.filePath("noted")).removeRecursively();
    const SplitEnd run = splitEndOn(dir.path(), kind, {"-q", "-o", "noted", "-i", expression});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, err);
}

void TestFilterEdges::negatedAsOtherOption_data()
{
    QTest::addColumn<QString>("inner");

    // Bare tags the header declares as INFO only are site tests.
    for (const char *inner : {"CB=\"BC\"", "AC>1", "DB=1", "ID!=\"rs1\" || CB=\"BC,BI\"", "QUAL>30 & INFO/CSQ=\"b\""})
        QTest::newRow(inner) << QString::fromUtf8(inner);
}

// bcftools 1.16 parses no !( ): -i '!(A)' keeps what its -e 'A' keeps, and
// -e '!(A)' what its -i 'A' keeps.
void TestFilterEdges::negatedAsOtherOption()
{
    QFETCH(QString, inner);

    for (const auto &[option, opposite] : {std::pair{"-i", "-e"}, std::pair{"-e", "-i"}}) {
        const FileContents theirs = bcftoolsSplit(dir.path(), {opposite, inner});
        QVERIFY2(!theirs.contains("failed"), theirs.value("failed").constData());
        const FileContents ours = recordsOf(splitInputKind(dir.path(), inputKinds().first(), {option, "!(" + inner + ')'}));
        QCOMPARE(ours, theirs);
    }
}

void TestFilterEdges::pastLastAsFilledUp_data()
{
    QTest::addColumn<QString>("expression");

    for (const char *expression : {"INFO/AC[2]!=5", "INFO/AC[2]=\".\"", "INFO/AC[2]<5", "INFO/AC[3]!=\".\""})
        QTest::newRow(expression) << QString::fromUtf8(expression);
}

// bcftools 1.16 reads an index past the last of several numbers beyond
// the values (INFO/AC[2]>0 holds on AC=1,2): on the input with AC filled
// up with "." to the index, it reads a missing value, as the run does.
void TestFilterEdges::pastLastAsFilledUp()
{
    QFETCH(QString, expression);

    writeFile(dir.filePath("filled.vcf"), QByteArray(cohort).replace("AC=1,2;", "AC=1,2,.,.;"));
    for (const char *option : {"-i", "-e"}) {
        FileContents theirs = bcftoolsSplit(dir.path(), {option, expression}, "filled.vcf");
        QVERIFY2(!theirs.contains("failed"), theirs.value("failed").constData());
        for (QByteArray &file : theirs)
            file.replace("AC=1,2,.,.;", "AC=1,2;");
        QCOMPARE(recordsOf(splitInputKind(dir.path(), inputKinds().first(), {option, expression})), theirs);
    }
}

QTEST_GUILESS_MAIN(TestFilterEdges)
#include "tst_filteredges.moc"
