// --fill-tags against bcftools view -s SAMPLES | bcftools +fill-tags -t LIST:
// the ##INFO lines, and each line's INFO as bcftools query reads it, values
// compared as numbers; per sample and per group, on every kind of input,
// on hand-picked lines and seeded random cohorts; its refusals.

#include "inputkinds.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

// Multi-allelic, haploid, triploid of two alleles, partial and missing
// genotypes, missing and absent DP, a line without ALT and one without GT,
// tags the lines already hold; INFO/DP and an AF of its own in the header.
const QByteArray handCohort =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=1,length=1000>\n"
    "##contig=<ID=X,length=1000>\n"
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##INFO=<ID=AF,Number=A,Type=Float,Description=\"The caller's\">\n"
    "##INFO=<ID=MAF,Number=1,Type=Float,Description=\"The caller's\">\n"
    "##INFO=<ID=AC,Number=A,Type=Integer,Description=\"The caller's\">\n"
    "##INFO=<ID=AC_Hemi,Number=A,Type=Integer,Description=\"The caller's\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##FORMAT=<ID=GQ,Number=1,Type=Float,Description=\"Quality\">\n"
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Depths\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\tD\tE\tF\n"
    "1\t10\tsnp\tA\tC\t.\t.\tDP=30;AF=0.9\tGT:DP:GQ:AD\t0/1:5:1.5:3,2\t1/1:.:2:0,4\t./.:7:.:.\t0/0:3:4:3,.\t0|1:9:-2.5:5,4\t0/0:6:7:6,0\n"
    "1\t20\tmulti\tA\tC,G,T\t.\t.\tMAF=0.1;AC=9,9,9\tGT:DP:AD\t1/2:5:1,2,2,0\t2/2:6:0,0,6,0\t./1:.:.\t1:4:0,4,0,0\t0/3:2:1,0,0,1\t3/3:1:0,0,0,1\n"
    "1\t30\tnoalt\tA\t.\t.\t.\tMAF=0.2;AC_Hemi=1\tGT:DP\t0/0:5\t0/0:6\t0|0:1\t.:2\t0:.\t0/0:3\n"
    "1\t40\tmissing\tA\tC\t.\t.\t.\tGT:DP\t./.:.\t.:.\t./.:.\t.:.\t./.\t.\n"
    "1\t41\tphased\tA\tC\t.\t.\t.\tGT\t1|.\t.|1\t1/.\t0|.\t./0\t0|0\n"
    "1\t50\tnogt\tA\tC\t.\t.\tDP=3\tDP:GQ\t5:1\t6:2\t7:3\t8:.\t.:5\t1:1\n"
    "1\t60\ttriploid\tA\tC\t.\t.\t.\tGT:GQ\t0/0/1:3\t1/1/1:1\t1:2\t0/1/.:4\t0/0:1\t1/1:9\n"
    "X\t10\thaploid\tA\tC,G\t.\t.\t.\tGT:DP\t1:3\t0:2\t.:1\t2:.\t1/1:4\t0/1:5\n"
    "X\t20\thets\tG\tT\t.\t.\tDP=1\tGT:DP\t0/1:1\t0/1:2\t0/1:3\t0/1:4\t1/1:5\t0/0:6\n";

// Sample, a column left as "-", and group. The groups have two, one and three samples, so tags are
// computed over a single sample as well as over several.
const QByteArray groups = "A\t-\tpair\nB\t-\tpair\nC\t-\tsolo\nD\t-\ttrio\nE\t-\ttrio\nF\t-\ttrio\n";

// Each entry is handed unchanged both to --fill-tags and to bcftools +fill-tags. Together they
// cover names in lower case, and expressions with and without a value count, with int() around
// them, and with FMT as well as FORMAT.
const QStringList handLists = {
    "AC,AN,AF,NS",
    "MAF,AC_Het,AC_Hom,AC_Hemi,F_MISSING",
    "HWE,ExcHet,af,ns",
    "DP:1=int(sum(FORMAT/DP)),GQS=sum(FMT/GQ),M:1=mean(FORMAT/GQ),MN=min(FORMAT/AD),MX:2=max(FORMAT/DP),"
    "I:1=int(mean(FMT/GQ))",
};

// Empty pieces are skipped because the text ends in a newline, so the split yields one more piece
// than there are lines.
qsizetype dataLineCount(const QByteArray &vcf)
{
    const QByteArrayList lines = vcf.split('\n');
    return std::count_if(lines.begin(), lines.end(),
                         [](const QByteArray &line) { return !line.isEmpty() && !line.startsWith('#'); });
}

// The lines keep their order, so a comparison of two such lists also fails when the same
// definitions come in another order.
QByteArrayList infoLines(const QByteArray &vcf)
{
    QByteArrayList lines;
    for (const QByteArray &line : vcf.split('\n')) {
        if (line.startsWith("##INFO="))
            lines.append(line);
    }
    return lines;
}

// Equal texts, or numbers within what %g's six digits leave.
bool sameValue(const QByteArray &ours, const QByteArray &theirs)
{
    bool oursNumber = false;
    bool theirsNumber = false;
    const double a = ours.toDouble(&oursNumber);
    const double b = theirs.toDouble(&theirsNumber);
    // A value that is no number, such as the missing ".", has to match as text; a number against
    // "." is therefore a difference.
    if (!oursNumber || !theirsNumber)
        return ours == theirs;
    // The tolerance is absolute up to 1 and relative above it: 0.333333 and 0.33333 are the same,
    // and so are 1234.57 and 1234.56, where 0.012 is allowed. 10 and 10.001 are not.
    return std::fabs(a - b) <= 1e-5 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The INFO of two lines as bcftools query prints them: the same keys in
// the same order, each value the same.
QByteArray infoDifference(const QByteArray &ours, const QByteArray &theirs)
{
    // The lines come from queriedInfo, so the first entry still has the ID and a tab in front of
    // its key, as in "snp\tDP=30". Comparing keys thus compares the IDs too. An empty result means
    // no difference.
    const QByteArrayList oursEntries = ours.split(';');
    const QByteArrayList theirsEntries = theirs.split(';');
    if (oursEntries.size() != theirsEntries.size())
        return ours + " against " + theirs;
    for (qsizetype i = 0; i < oursEntries.size(); ++i) {
        const QByteArrayList a = oursEntries.at(i).split('=');
        const QByteArrayList b = theirsEntries.at(i).split('=');
        // A flag has no "=", and value(1) then gives an empty text, which splits into one empty
        // value; two flags of the same name compare as equal.
        const QByteArrayList aValues = a.value(1).split(',');
        const QByteArrayList bValues = b.value(1).split(',');
        // The number of values has to agree before the loop below, which uses one index for both
        // lists.
        if (a.first() != b.first() || aValues.size() != bValues.size())
            return ours + " against " + theirs;
        for (qsizetype v = 0; v < aValues.size(); ++v) {
            if (!sameValue(aValues.at(v), bValues.at(v)))
                return ours + " against " + theirs;
        }
    }
    return QByteArray();
}

// ID, then the INFO column, of each line as bcftools query reads the file.
QByteArrayList queriedInfo(const QString &file)
{
    // The backslashes are doubled so that bcftools gets \t and \n as escapes and expands them
    // itself. The output ends in a newline, so the list has an empty last entry.
    return programOutput(BCFTOOLS, {"query", "-f", "%ID\\t%INFO\\n", file}).split('\n');
}

// bcftools view -s samples (with view's options), then +fill-tags -t list,
// of cohort.vcf in directory; its file, or a failure's text.
QString oracleFile(const QString &directory, const QByteArray &samples, const QString &list, const QStringList &view,
                   QByteArray &failure)
{
    // The name is made from everything that decides the result apart from the cohort, which is
    // told apart by the directory. Several input kinds asking for the same samples, tags and
    // options therefore share one expected file.
    const QString name =
        QString::fromLatin1(QByteArray::number(qHash(samples + list.toUtf8() + view.join(' ').toUtf8()), 16));
    const QString subset = "oracle/" + name + ".subset.vcf";
    const QString filled = "oracle/" + name + ".vcf";
    QDir(directory).mkpath("oracle");
    // Already made for an earlier row. Only the final file counts as done, so a run that stopped
    // after the subset starts over.
    if (QFile::exists(directory + '/' + filled))
        return directory + '/' + filled;
    // Both commands write with -o and should print nothing, so any text they return is taken as
    // the failure. The paths are relative to directory, where the commands run.
    failure = programOutput(
        BCFTOOLS, QStringList{"view", "--no-version", "-s", samples, "-o", subset} + view + QStringList{"cohort.vcf"},
        directory);
    // Runs only when the subset was made, so the first failure's text is the one that is reported.
    if (failure.isEmpty())
        failure = programOutput(BCFTOOLS, {"+fill-tags", "--no-version", "-o", filled, subset, "--", "-t", list},
                                directory);
    return directory + '/' + filled;
}

// Each written file, as bcftools reads it, against bcftools' for its
// samples: the ##INFO lines and every line's INFO.
void compareWithBcftools(const QString &directory, const QString &list, const FileContents &files,
                         const QStringList &view = QStringList())
{
    // A failed run is passed on as an entry named "failed" that holds its message, so this comes
    // first and shows the message; without it the entry would be treated as an output file.
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    // With no files the loop would check nothing and the test would pass.
    QVERIFY(!files.isEmpty());
    for (auto file = files.begin(); file != files.end(); ++file) {
        QByteArray failure;
        // The samples are read from the written file's own column line and in its order, so one
        // function serves files per sample and per group: the pair file leads to bcftools view -s
        // A,B.
        const QString expected =
            oracleFile(directory, samplesOnColumnLine(*file).join(',').toUtf8(), list, view, failure);
        QVERIFY2(failure.isEmpty(), failure.constData());
        QCOMPARE(infoLines(*file), infoLines(programOutput(BCFTOOLS, {"view", "-h", expected})));
        // Read from the file on disk and not from the contents in files, so bcftools itself has to
        // accept what was written.
        const QByteArrayList ours = queriedInfo(directory + "/out/" + file.key());
        const QByteArrayList theirs = queriedInfo(expected);
        QCOMPARE(ours.size(), theirs.size());
        // One more than the data lines, for the empty entry after the last newline. If bcftools
        // stopped early on both files, the two lists could still agree with each other; this would
        // catch it.
        QCOMPARE(ours.size(), dataLineCount(*file) + 1);
        for (qsizetype i = 0; i < ours.size(); ++i) {
            const QByteArray difference = infoDifference(ours.at(i), theirs.at(i));
            QVERIFY2(difference.isEmpty(), (file.key() + ": " + difference).constData());
        }
    }
}

// Seeded: ALT alleles 0 to 3, haploid and diploid genotypes, "." alleles,
// DP and GQ missing or absent, now and then no GT.
QByteArray randomCohort(quint32 seed, int samples, int lines)
{
    // All choices come from this one generator in a fixed order, so a seed always gives the same
    // cohort, and adding or dropping a single draw changes everything after it.
    QRandomGenerator random(seed);
    QByteArray vcf = "##fileformat=VCFv4.2\n##contig=<ID=1,length=100000>\n"
                     "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"x\">\n"
                     "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"x\">\n"
                     "##FORMAT=<ID=GQ,Number=1,Type=Float,Description=\"x\">\n"
                     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    for (int sample = 0; sample < samples; ++sample)
        vcf += "\ts" + QByteArray::number(sample);
    vcf += '\n';
    const QByteArrayList alts{".", "C", "C,G", "C,G,T"};
    const QByteArrayList formats{"GT:DP:GQ", "GT:DP", "GT", "DP:GQ", "GT:GQ"};
    for (int line = 0; line < lines; ++line) {
        // Counts REF, so 1 to 4 alleles pick an ALT from "." to three bases.
        const int alleles = 1 + random.bounded(4);
        const QByteArray format = formats.at(random.bounded(formats.size()));
        // Positions rise by 10 from line to line, so the cohort is sorted as it stands.
        vcf += "1\t" + QByteArray::number(10 * (line + 1)) + "\tr" + QByteArray::number(line) + "\tA\t"
            + alts.at(alleles - 1) + "\t.\t.\t.\t" + format;
        for (int sample = 0; sample < samples; ++sample) {
            QByteArrayList subfields;
            for (const QByteArray &key : format.split(':')) {
                if (key == "GT") {
                    QByteArrayList genotype;
                    // One genotype in five is haploid.
                    for (int i = random.bounded(5) == 0 ? 1 : 2; i > 0; --i) {
                        // The draw runs from -1 to alleles: -1 becomes ".", and the value one too
                        // high is pulled back to the last allele. With two alleles the four draws
                        // give ., 0, 1 and 1, so the last allele is twice as frequent as the
                        // others.
                        const int allele = random.bounded(alleles + 2) - 1;
                        genotype.append(allele < 0 ? QByteArray(".") : QByteArray::number(std::min(allele, alleles - 1)));
                    }
                    // A haploid genotype has nothing to join, but the separator is drawn all the
                    // same.
                    subfields.append(genotype.join(random.bounded(2) ? '/' : '|'));
                } else if (random.bounded(4) == 0) {
                    // One DP or GQ value in four is missing, whatever the genotype of that sample.
                    subfields.append(".");
                } else {
                    // Depths are whole numbers from 0 to 59, qualities go from 0 to 24.75 in
                    // quarters, so sums and means of GQ have fractions to get right.
                    subfields.append(key == "DP" ? QByteArray::number(random.bounded(60))
                                                 : QByteArray::number(random.bounded(100) / 4.0));
                }
            }
            vcf += '\t' + subfields.join(':');
        }
        vcf += '\n';
    }
    return vcf;
}

} // namespace

class TestFillTags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fillsAsBcftools_data();
    void fillsAsBcftools();
    void writesBcfAsBcftools_data();
    void writesBcfAsBcftools();
    void randomCohortsAsBcftools_data();
    void randomCohortsAsBcftools();
    void refusesWhatBcftoolsLacks_data();
    void refusesWhatBcftoolsLacks();

private:
    // Shared by all tests: the cohort in its input kinds, the groups, the expected files under
    // oracle and the split's output under out. The random cohorts get directories of their own
    // inside it.
    QTemporaryDir dir;
};

void TestFillTags::initTestCase()
{
    QVERIFY(dir.isValid());
    // An empty text means success; comparing with it, rather than testing for it, prints the
    // message when something went wrong.
    QCOMPARE(writeInputKinds(dir.path(), handCohort), QByteArray());
    writeFile(dir.filePath("groups.tsv"), groups);
}

void TestFillTags::fillsAsBcftools_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("kind");

    // Every list is run per sample and per group on every kind of input. The expected text depends
    // on neither the kind nor the way the files were asked for, only on the samples in each file.
    for (int list = 0; list < handLists.size(); ++list) {
        for (const auto &[name, options] : {std::pair{"per sample", QStringList()},
                                            std::pair{"per group", QStringList{"-G", "groups.tsv"}}}) {
            for (int kind = 0; kind < inputKinds().size(); ++kind) {
                QTest::addRow("list %d, %s, %s", list, name, inputKinds().at(kind).name)
                    << handLists.at(list) << options << kind;
            }
        }
    }
}

void TestFillTags::fillsAsBcftools()
{
    QFETCH(QString, list);
    QFETCH(QStringList, options);
    QFETCH(int, kind);

    // The output is compared with what bcftools makes of the same list, and no further view
    // options are needed, since nothing here trims alleles.
    const FileContents files = splitInputKind(dir.path(), inputKinds().at(kind), options + QStringList{"--fill-tags", list});
    compareWithBcftools(dir.path(), list, files);
}

void TestFillTags::writesBcfAsBcftools_data()
{
    QTest::addColumn<QString>("list");      // of +fill-tags
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("view");  // what bcftools view is told besides -s
    QTest::addColumn<int>("kind");

    // The second kind is found by its place, the last but one, so adding or reordering input kinds
    // can silently change what these rows read.
    const int kinds[] = {0, int(inputKinds().size()) - 2};  // plain, BCF + .csi
    for (const int kind : kinds) {
        const char *const kindName = inputKinds().at(kind).name;
        for (int list = 0; list < handLists.size(); ++list) {
            const QStringList fill{"--fill-tags", handLists.at(list)};
            // The third entry is what bcftools view must be told to match the options: where the
            // split trims ALT alleles with -a, the subset has to be trimmed the same way before
            // its tags are filled.
            for (const auto &[name, options, view] :
                 {std::tuple{"per sample", QStringList(), QStringList()},
                  std::tuple{"per group", QStringList{"-G", "groups.tsv"}, QStringList()},
                  std::tuple{"trimmed, per group", QStringList{"-a", "-G", "groups.tsv"}, QStringList{"-a"}}}) {
                QTest::addRow("list %d, %s, %s", list, name, kindName) << handLists.at(list) << fill + options << view
                                                                       << kind;
            }
        }
        // The header defines AF, not NS.
        QTest::addRow("--update-info, %s", kindName) << "AF" << QStringList{"--update-info"} << QStringList() << kind;
        QTest::addRow("--update-info -a, %s", kindName)
            << "AF" << QStringList{"--update-info", "-a"} << QStringList{"-a"} << kind;
    }
}

// BCF files encode each file's own INFO (and ALT, with -a), as bcftools
// reads them back.
void TestFillTags::writesBcfAsBcftools()
{
    QFETCH(QString, list);
    QFETCH(QStringList, options);
    QFETCH(QStringList, view);
    QFETCH(int, kind);

    // The test below takes every .bcf file it finds in out, so files left by an earlier row would
    // be compared against the wrong expectation.
    QDir(dir.filePath("out")).removeRecursively();
    const QByteArray out =
        splitOutputOn(dir.path(), inputKinds().at(kind), QStringList{"-q", "-O", "b", "-o", "out"} + options);
    QVERIFY2(!out.startsWith("failed"), out.constData());
    FileContents files;
    // Each file is turned into VCF text for the column line, the ##INFO lines and the line count.
    // The key stays the file's name, because compareWithBcftools opens the BCF itself again under
    // out. Other header lines that bcftools may add are not compared.
    for (const QString &name : QDir(dir.filePath("out")).entryList({"*.bcf"}))
        files.insert(name.toUtf8(), programOutput(BCFTOOLS, {"view", dir.filePath("out/" + name)}));
    compareWithBcftools(dir.path(), list, files, view);
}

void TestFillTags::randomCohortsAsBcftools_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("kind");

    for (quint32 seed = 1; seed <= 12; ++seed) {
        // The seed also picks the input kind, by its remainder, so the seeds take turns over the
        // kinds instead of multiplying with them.
        const int kind = int(seed % quint32(inputKinds().size()));
        QTest::addRow("seed %u, %s", seed, inputKinds().at(kind).name) << seed << kind;
    }
}

// A random list of tags over random groups of a random cohort.
void TestFillTags::randomCohortsAsBcftools()
{
    QFETCH(quint32, seed);
    QFETCH(int, kind);

    // One directory per seed keeps cohorts, outputs and expected files apart; the names of
    // expected files do not tell one cohort from another.
    const QString directory = dir.filePath("random" + QString::number(seed));
    QVERIFY(QDir().mkpath(directory));
    // A generator of its own, seeded differently from the cohort's, so the choice of tags and
    // groups does not run in step with the genotypes.
    QRandomGenerator random(seed * 7919);
    // From 3 to 10 samples.
    const int samples = 3 + random.bounded(8);
    QCOMPARE(writeInputKinds(directory, randomCohort(seed, samples, 60)), QByteArray());
    const QStringList pool{"AC", "AN", "AF", "MAF", "NS", "AC_Het", "AC_Hom", "AC_Hemi", "HWE", "ExcHet", "F_MISSING",
                           "DP:1=int(sum(FORMAT/DP))", "SQ=sum(FMT/GQ)", "MQ:1=mean(FORMAT/GQ)", "LO=min(FMT/DP)",
                           "HI:1=int(max(FORMAT/GQ))"};
    QStringList list;
    // Each tag gets in with a chance of one in three and in the pool's order, so no tag is asked
    // for twice.
    for (const QString &tag : pool) {
        if (random.bounded(3) == 0)
            list.append(tag);
    }
    // An empty list would leave nothing to fill, so one tag is then drawn from the pool.
    if (list.isEmpty())
        list.append(pool.at(random.bounded(pool.size())));
    // Every sample is put in one of three groups, and a group may end up without any. The file is
    // written even when the draw below decides on one file per sample.
    QByteArray groupsFile;
    for (int sample = 0; sample < samples; ++sample)
        groupsFile += "s" + QByteArray::number(sample) + "\t-\tg" + QByteArray::number(random.bounded(3)) + '\n';
    writeFile(directory + "/groups.tsv", groupsFile);
    const QStringList options = random.bounded(2) ? QStringList{"-G", "groups.tsv"} : QStringList();
    const FileContents files =
        splitInputKind(directory, inputKinds().at(kind), options + QStringList{"--fill-tags", list.join(',')});
    compareWithBcftools(directory, list.join(','), files);
}

void TestFillTags::refusesWhatBcftoolsLacks_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    // Messages that start with the program's name reject the arguments as such. Those without it
    // depend on what the header defines, so the input has to be read before they can be given.
    const struct
    {
        const char *name;
        QStringList arguments;
        const char *message;
    } cases[] = {
        {"unknown tag", {"--fill-tags", "AC,AC_Hetx"}, "ostrel-split: --fill-tags: bcftools +fill-tags has no tag AC_Hetx (did you mean AC_Het?)"},
        {"not computed", {"--fill-tags", "TYPE"}, "ostrel-split: --fill-tags does not write TYPE yet"},
        {"other function", {"--fill-tags", "X=median(FMT/DP)"},
         "ostrel-split: --fill-tags: X=median(FMT/DP) is not TAG[:N]=FUNC(FORMAT/TAG), FUNC sum, mean, min or max, or int() of it"},
        {"odd tag name", {"--fill-tags", "X Y=sum(FMT/DP)"},
         "ostrel-split: --fill-tags: X Y=sum(FMT/DP) is not TAG[:N]=FUNC(FORMAT/TAG), FUNC sum, mean, min or max, or int() of it"},
        {"too many values", {"--fill-tags", "X:99999999=sum(FMT/DP)"},
         "ostrel-split: --fill-tags: X:99999999=sum(FMT/DP) is not TAG[:N]=FUNC(FORMAT/TAG), FUNC sum, mean, min or max, or int() of it"},
        {"empty item", {"--fill-tags", "AC,,AN"}, "ostrel-split: --fill-tags has an empty item in AC,,AN"},
        {"with --update-info", {"--update-info", "--fill-tags", "AC"},
         "ostrel-split: --update-info and --fill-tags exclude each other"},
        {"undefined FORMAT tag", {"--fill-tags", "X=sum(FORMAT/DPP)"},
         "--fill-tags reads FORMAT/DPP, which the header does not define as FORMAT (nearest: FORMAT/DP)"},
        {"undefined, planned", {"--plan", "--fill-tags", "X=sum(FORMAT/DPP)"},
         "--fill-tags reads FORMAT/DPP, which the header does not define as FORMAT (nearest: FORMAT/DP)"},
        {"bare tag of both kinds", {"--fill-tags", "X=sum(DP)"},
         "--fill-tags reads DP, which is both INFO and FORMAT in the header: write FORMAT/DP"},
    };
    // The message becomes a QByteArray because the column has that type and the test compares it
    // with a line of the error output.
    for (const auto &row : cases)
        QTest::newRow(row.name) << row.arguments << QByteArray(row.message);
}

// A usage error, exit status 2, nothing created.
void TestFillTags::refusesWhatBcftoolsLacks()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);

    // Without this, a directory left by an earlier row would make the last check fail for the
    // wrong reason.
    QDir(dir.filePath("refused")).removeRecursively();
    const SplitEnd end = splitEndOn(dir.path(), inputKinds().first(), QStringList{"-o", "refused"} + arguments);
    QCOMPARE(end.exitCode, 2);
    // Only the first line has to match, and it has to match in full; whatever follows it is not
    // checked.
    QCOMPARE(end.err.split('\n').first(), message);
    // The refusal has to come before any output is made, also in the rows where the header must be
    // read first.
    QVERIFY(!QFileInfo::exists(dir.filePath("refused")));
}

QTEST_GUILESS_MAIN(TestFillTags)
#include "tst_filltags.moc"
