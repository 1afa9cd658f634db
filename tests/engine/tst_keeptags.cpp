// Kept tags: the list's rules and refusals, the rewritten lines and header,
// and the files ostrel-split -k writes, per sample and per group, as
// bcftools +split -k writes them.

#include "keeptags.h"
#include "splittesting.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

// Lets a fault be a column of test data, for addColumn and QFETCH. It has to stand outside the
// namespaces and before its first use.
Q_DECLARE_METATYPE(KeepTagsFault)

namespace {

// For lists the test knows to be valid. The helper returns a value and so cannot use QVERIFY; a
// list that is refused ends the whole program by qFatal, rather than letting a test go on with
// half-filled tags.
KeptTags parsed(const QByteArray &list)
{
    KeptTags tags;
    QByteArray offending;
    if (KeptTags::parse(list, tags, offending) != KeepTagsFault::None)
        qFatal("bad list in test: %s", list.constData());
    return tags;
}

// The probe tags the list keeps, comma-separated.
QByteArray keptOf(const KeptTags &tags, bool info, const QByteArrayList &probes)
{
    QByteArrayList kept;
    for (const QByteArray &probe : probes) {
        // INFO and FORMAT are asked separately because a name such as DP exists in both. The
        // result follows the order of the probes, not that of the list, so expected values are
        // written in probe order.
        if (info ? tags.keepsInfo(probe.constData(), size_t(probe.size()))
                 : tags.keepsFormat(probe.constData(), size_t(probe.size())))
            kept.append(probe);
    }
    return kept.join(',');
}

// One split file's lines after the header: the fixed columns and the
// sample's field, as the engine writes them, with one rewriter for all lines.
QByteArray rewritten(const KeptTags &tags, const QByteArray &lines, int sample)
{
    // Lives across the lines on purpose: anything it still held from a longer line, or from
    // another FORMAT, would show in the next result.
    TagRewriter rewriter(tags);
    std::vector<char> field;
    QByteArray result;
    for (const QByteArray &line : lines.split('\n')) {
        if (line.isEmpty())
            continue;
        const QByteArrayList columns = line.split('\t');
        // The length of the first nine columns joined by tabs is the offset just past FORMAT. For
        // "1 5 . A G . . . GT" that is 10 characters and 8 tabs, so formatEnd points at offset 18,
        // the tab before the first sample.
        const char *formatEnd = line.constData() + columns.mid(0, 9).join('\t').size();
        // Must come before writeSample() and fixedColumns(): it tells the rewriter this line's
        // FORMAT, from which the kept places follow.
        rewriter.startLine(line.constData(), formatEnd);
        const QByteArray &input = columns.at(9 + sample);
        // One byte more than the promised bound, so an overrun by one byte still lands inside the
        // buffer and is reported by the check below instead of damaging memory.
        field.assign(TagRewriter::maxSampleSize(size_t(input.size())) + 1, '#');
        char *end = rewriter.writeSample(input.constData(), input.constData() + input.size(), field.data());
        if (size_t(end - field.data()) > TagRewriter::maxSampleSize(size_t(input.size())))
            qFatal("sample field overran its bound");
        // Both parts are taken with explicit sizes, as neither is assumed to end in a zero byte.
        // The rewriter's fixed columns carry no tab at their end, so it is added here.
        result += QByteArray(rewriter.fixedColumns(), qsizetype(rewriter.fixedColumnsSize())) + '\t'
            + QByteArray(field.data(), end - field.data()) + '\n';
    }
    return result;
}

// A program that does not start, takes over a minute, crashes or exits with an error gives text
// beginning with "failed: ". On success the standard error is dropped, so warnings do not disturb
// a comparison of outputs.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError();
    return process.readAllStandardOutput();
}

// Lines as bcftools reads them back, with the INFO column (the 8th) left out
// when infoToo is false.
QByteArray recordsOf(const QString &path, bool infoToo)
{
    // Reading both tools' files through the same program compares the records, not how each tool
    // happened to write its text.
    QByteArray records = run(QStringLiteral(BCFTOOLS), {"view", "-H", path});
    if (infoToo)
        return records;
    QByteArrayList lines = records.split('\n');
    for (QByteArray &line : lines) {
        QByteArrayList columns = line.split('\t');
        // Shorter lines pass unchanged: the empty piece after the last newline, which keeps the
        // count of lines right, and the text of a failed run, which the caller can still
        // recognise.
        if (columns.size() > 7)
            columns[7] = "<info>";
        line = columns.join('\t');
    }
    return lines.join('\n');
}

// The ##INFO and ##FORMAT lines of a file's header.
QByteArray tagLinesOf(const QString &path, bool infoToo)
{
    // The lines keep their order in the header, so a reordered header differs. A failed run gives
    // an empty result rather than an error, which is why splitsAsBcftools checks the records of
    // our file first.
    QByteArrayList kept;
    for (const QByteArray &line : run(QStringLiteral(BCFTOOLS), {"view", "-h", path}).split('\n')) {
        if (line.startsWith("##FORMAT=") || (infoToo && line.startsWith("##INFO=")))
            kept.append(line);
    }
    return kept.join('\n');
}

// Apart from the records, so that filtersHeader can go through the header lines by themselves. It
// has to be defined before fixture, which is built from it at start-up. DP is both an INFO and a
// FORMAT tag, to show that the two are told apart.
const QByteArray fixtureHeader = "##fileformat=VCFv4.2\n"
                                 "##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
                                 "##FILTER=<ID=q10,Description=\"Quality below 10\">\n"
                                 "##contig=<ID=1,length=1000>\n"
                                 "##contig=<ID=2,length=1000>\n"
                                 "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth, all samples\">\n"
                                 "##INFO=<ID=DB,Number=0,Type=Flag,Description=\"In dbSNP\">\n"
                                 "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Allele frequency\">\n"
                                 "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                                 "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Allelic depths\">\n"
                                 "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
                                 "##FORMAT=<ID=PL,Number=G,Type=Integer,Description=\"Likelihoods\">\n";

// Flags, a missing INFO, short sample fields, a line without GT and one
// whose only key may be dropped.
const QByteArray fixture = fixtureHeader
    + "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\tS3\n"
      "1\t10\trs1\tA\tG\t50\tPASS\tDP=10;DB;AF=0.5\tGT:AD:DP:PL\t0/1:5,5:10:20,0,30\t1/1:0,7:7:40,10,0\t0/0:9,0:9:0,27,200\n"
      "1\t20\t.\tC\tT\t.\t.\t.\tGT:AD:DP:PL\t0/0:3,0:3\t./.\t0|1:1,1\n"
      "1\t30\t.\tG\tA,C\t10\tq10\tDB\tGT:AD:DP:PL\t1/2:0,2,3:5:9,9,9,9,0,9\t.\t0/0\n"
      "2\t5\t.\tT\tC\t10\tPASS\tAF=0.1;DP=4\tAD:DP\t1,2:3\t.:7\t4,0\n"
      "2\t6\t.\tT\tC\t10\tPASS\tDP=4;DB\tDP\t4\t5\t.\n";

} // namespace

// Goes from the inside out: the list is parsed, then applied to lines and to header lines in
// memory, and at last the program is run against bcftools. A fault in the rules thus shows in the
// earlier tests, with less around it. The tests share nothing but the constant fixtures.
class TestKeepTags : public QObject
{
    Q_OBJECT

private slots:
    void parsesList_data();
    void parsesList();
    void rewritesLines_data();
    void rewritesLines();
    void filtersHeader_data();
    void filtersHeader();
    void splitsAsBcftools_data();
    void splitsAsBcftools();
};

void TestKeepTags::parsesList_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<KeepTagsFault>("fault");
    QTest::addColumn<QByteArray>("offending");
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QByteArray>("format");

    using F = KeepTagsFault;
    // PL has no kind of its own and takes FMT from the item before it. A whole kind keeps any
    // name, so even GT, which the fixture has just as a FORMAT tag, counts as kept INFO.
    QTest::newRow("all INFO, two FORMAT") << QByteArray("INFO,FMT/GT,PL") << F::None << QByteArray()
                                          << QByteArray("DP,DB,AF,GT") << QByteArray("GT,PL");
    QTest::newRow("all FORMAT, no INFO") << QByteArray("FMT") << F::None << QByteArray() << QByteArray()
                                         << QByteArray("GT,AD,DP,PL,gt");
    QTest::newRow("FORMAT spelt out") << QByteArray("FORMAT") << F::None << QByteArray() << QByteArray()
                                      << QByteArray("GT,AD,DP,PL,gt");
    QTest::newRow("GT only") << QByteArray("FMT/GT") << F::None << QByteArray() << QByteArray() << QByteArray("GT");
    // The kind carried on changes with the list: DB follows INFO/DP and is an INFO tag, AD follows
    // FORMAT/GT and is a FORMAT tag.
    QTest::newRow("bare tags follow the item before")
        << QByteArray("INFO/DP,DB,FORMAT/GT,AD") << F::None << QByteArray() << QByteArray("DP,DB")
        << QByteArray("GT,AD");
    QTest::newRow("same name, kinds apart") << QByteArray("FMT/DP") << F::None << QByteArray() << QByteArray()
                                            << QByteArray("DP");
    QTest::newRow("kind words in any case") << QByteArray("info/AF,fmt/GT") << F::None << QByteArray()
                                            << QByteArray("AF") << QByteArray("GT");
    // Of the probes GT and gt just the second is kept, although the word FMT before it may be
    // written in any case.
    QTest::newRow("tag names keep their case") << QByteArray("FMT/gt") << F::None << QByteArray() << QByteArray()
                                               << QByteArray("gt");
    // A tag after its whole kind does not narrow the choice to that tag: AD, DP and PL stay kept.
    QTest::newRow("bare tag after a whole kind") << QByteArray("FMT,GT") << F::None << QByteArray() << QByteArray()
                                                 << QByteArray("GT,AD,DP,PL,gt");

    // There is no item before it to take a kind from, and the FMT that follows does not help: the
    // list is read from left to right.
    QTest::newRow("bare tag first") << QByteArray("GT,FMT/PL") << F::BareTagFirst << QByteArray("GT")
                                    << QByteArray() << QByteArray();
    // An empty list counts as one empty item, so it is refused and does not mean "keep nothing" or
    // "keep everything".
    QTest::newRow("empty list") << QByteArray("") << F::EmptyItem << QByteArray("") << QByteArray() << QByteArray();
    QTest::newRow("empty item") << QByteArray("FMT/GT,,PL") << F::EmptyItem << QByteArray("") << QByteArray()
                                << QByteArray();
    QTest::newRow("trailing comma") << QByteArray("FMT/GT,") << F::EmptyItem << QByteArray("") << QByteArray()
                                    << QByteArray();
    // The offending text is the item as written, "INFO/", so that a message can show what to look
    // for; an item with nothing in it can give just an empty text.
    QTest::newRow("no tag after the kind") << QByteArray("FMT/GT,INFO/") << F::EmptyItem << QByteArray("INFO/")
                                           << QByteArray() << QByteArray();
    QTest::newRow("unknown kind") << QByteArray("FMT/GT,FILTER/PASS") << F::UnknownKind
                                  << QByteArray("FILTER/PASS") << QByteArray() << QByteArray();
    // Without a FORMAT tag the sample columns would have nothing to hold. No single item is at
    // fault, so the offending text is the whole list, as the next row shows with "INFO/DP,AF".
    QTest::newRow("INFO only keeps no genotypes") << QByteArray("INFO") << F::NoFormatTag << QByteArray("INFO")
                                                  << QByteArray() << QByteArray();
    QTest::newRow("INFO tags only") << QByteArray("INFO/DP,AF") << F::NoFormatTag << QByteArray("INFO/DP,AF")
                                    << QByteArray() << QByteArray();
}

void TestKeepTags::parsesList()
{
    QFETCH(QByteArray, list);
    QFETCH(KeepTagsFault, fault);
    QFETCH(QByteArray, offending);
    QFETCH(QByteArray, info);
    QFETCH(QByteArray, format);

    KeptTags tags;
    // Starts with a text that no row expects. Accepted lists expect an empty one, so parse() has
    // to clear it, not leave it as it was.
    QByteArray item = "unset";
    QCOMPARE(KeptTags::parse(list, tags, item), fault);
    QCOMPARE(item, offending);
    // After a refusal the tags are not looked at; the rows leave both expected lists empty there.
    if (fault == KeepTagsFault::None) {
        QCOMPARE(keptOf(tags, true, {"DP", "DB", "AF", "GT"}), info);
        QCOMPARE(keptOf(tags, false, {"GT", "AD", "DP", "PL", "gt"}), format);
    }
}

void TestKeepTags::rewritesLines_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("sample");
    QTest::addColumn<QByteArray>("expected");

    // The seven columns before INFO. No list touches them, so each expected line built on this
    // begins with the same bytes.
    const QByteArray fixed = "1\t10\trs1\tA\tG\t50\tPASS\t";
    const QByteArray line = fixed + "DP=10;DB;AF=0.5\tGT:AD:DP:PL\t0/1:5,5:10:20,0,30\t./.\t0|1:1,1\n";
    // GT and PL stand at places 0 and 3 of FORMAT, so 0/1:5,5:10:20,0,30 becomes 0/1:20,0,30.
    QTest::newRow("GT and PL in their places") << QByteArray("INFO,FMT/GT,PL") << line << 0
                                               << fixed + "DP=10;DB;AF=0.5\tGT:PL\t0/1:20,0,30\n";
    QTest::newRow("order of FORMAT, not of the list") << QByteArray("FMT/PL,DP,AD") << line << 0
                                                      << fixed + ".\tAD:DP:PL\t5,5:10:20,0,30\n";
    // The third sample has GT and AD but ends before PL. The result is 0|1 with no colon after it:
    // a subfield missing at the end stays missing and is not filled in.
    QTest::newRow("short field keeps what it has") << QByteArray("FMT/GT,PL") << line << 2
                                                   << fixed + ".\tGT:PL\t0|1\n";
    // The same field has neither DP nor PL. An empty column would not be valid, so a single dot
    // stands in for it.
    QTest::newRow("field with none of the kept subfields") << QByteArray("FMT/DP,PL") << line << 2
                                                           << fixed + ".\tDP:PL\t.\n";
    QTest::newRow("all FORMAT: field as it is") << QByteArray("FMT") << line << 1 << fixed + ".\tGT:AD:DP:PL\t./.\n";
    // DP=10 goes from the front and no semicolon is left before DB, a flag without a value. The
    // next row drops the end instead, and no semicolon may be left there either.
    QTest::newRow("flag kept among values") << QByteArray("INFO/DB,AF,FMT/GT") << line << 0
                                            << fixed + "DB;AF=0.5\tGT\t0/1\n";
    QTest::newRow("first INFO key only") << QByteArray("INFO/DP,FMT/GT") << line << 0 << fixed + "DP=10\tGT\t0/1\n";
    QTest::newRow("INFO emptied") << QByteArray("INFO/XX,FMT/GT") << line << 0 << fixed + ".\tGT\t0/1\n";
    QTest::newRow("missing INFO stays") << QByteArray("INFO/DP,FMT/GT")
                                        << QByteArray("1\t5\t.\tA\tG\t.\t.\t.\tGT\t1/1\n") << 0
                                        << QByteArray("1\t5\t.\tA\tG\t.\t.\t.\tGT\t1/1\n");
    // Keys are compared whole: D must match neither DP=1 before it nor DB after it.
    QTest::newRow("INFO key as prefix of another") << QByteArray("INFO/D,FMT/GT")
                                                   << QByteArray("1\t5\t.\tA\tG\t.\t.\tDP=1;D;DB\tGT\t1/1\n") << 0
                                                   << QByteArray("1\t5\t.\tA\tG\t.\t.\tD\tGT\t1/1\n");
    // When no key of the line is kept, FORMAT and the field both become a dot. The line itself
    // stays, so the number of records does not change.
    QTest::newRow("no FORMAT key kept") << QByteArray("INFO,FMT/GT") << QByteArray(fixed + "DB\tDP:PL\t4:1,2,3\t5\n")
                                        << 0 << fixed + "DB\t.\t.\n";
    QTest::newRow("GT after PL") << QByteArray("FMT/GT") << QByteArray(fixed + ".\tPL:GT\t1,2,3:0|1\t4,5,6\n") << 0
                                 << fixed + ".\tGT\t0|1\n";
    // The second sample is 4,5,6, which fills PL's place and ends. GT's place does not exist
    // there, and the PL value must not slip into it.
    QTest::newRow("GT after PL, short field") << QByteArray("FMT/GT") << QByteArray(fixed + ".\tPL:GT\t1,2,3:0|1\t4,5,6\n")
                                              << 1 << fixed + ".\tGT\t.\n";
    // Between the two colons AD is empty but present, so it gives an empty subfield and the result
    // starts with a colon, ":7". That is not the same as a field that ends early.
    QTest::newRow("empty subfields kept byte for byte") << QByteArray("FMT/AD,DP")
                                                        << QByteArray(fixed + ".\tGT:AD:DP\t0/1::7\n") << 0
                                                        << fixed + ".\tAD:DP\t:7\n";
    // FORMAT has two keys but the field has four parts. The last two belong to no key and are
    // dropped even though both keys are kept.
    QTest::newRow("extra subfields beyond FORMAT dropped") << QByteArray("FMT/GT,AD")
                                                           << QByteArray(fixed + ".\tGT:AD\t0/1:3,4:9:9\n") << 0
                                                           << fixed + ".\tGT:AD\t0/1:3,4\n";
    // Buffers shrink back after a longer line; kept places are per line.
    QTest::newRow("lines of different FORMATs in a row")
        << QByteArray("INFO/AF,FMT/GT,DP")
        << QByteArray("1\t1\t.\tA\tG\t.\t.\tAF=0.25;" + QByteArray(300, 'X') + "=1\tDP:XY:GT\t5:z:1/1\n"
                      "1\t2\t.\tA\tG\t.\t.\tDB\tGT:DP\t0/1:3\n"
                      "1\t3\t.\tA\tG\t.\t.\tAF=1\tXY\tq\n")
        << 0
        << QByteArray("1\t1\t.\tA\tG\t.\t.\tAF=0.25\tDP:GT\t5:1/1\n"
                      "1\t2\t.\tA\tG\t.\t.\t.\tGT:DP\t0/1:3\n"
                      "1\t3\t.\tA\tG\t.\t.\tAF=1\t.\t.\n");
}

void TestKeepTags::rewritesLines()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, lines);
    QFETCH(int, sample);
    QFETCH(QByteArray, expected);

    // Several lines in one row are compared as one text, so an expected value has to end with a
    // newline like the input.
    QCOMPARE(rewritten(parsed(list), lines, sample), expected);
}

void TestKeepTags::filtersHeader_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("kept");

    // Header lines that are neither INFO nor FORMAT are kept whatever the list says, so they open
    // the first two expected results unchanged.
    const QByteArray other = "##fileformat=VCFv4.2\n##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
                             "##FILTER=<ID=q10,Description=\"Quality below 10\">\n"
                             "##contig=<ID=1,length=1000>\n##contig=<ID=2,length=1000>\n";
    QTest::newRow("GT only") << QByteArray("FMT/GT")
                             << other + "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n";
    // Each DP line has to be judged by its own kind: the INFO one is kept here, the FORMAT one
    // goes.
    QTest::newRow("INFO/DP is not FORMAT/DP")
        << QByteArray("INFO/DP,FMT/PL")
        << other + "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth, all samples\">\n"
                   "##FORMAT=<ID=PL,Number=G,Type=Integer,Description=\"Likelihoods\">\n";
    QTest::newRow("all of both") << QByteArray("INFO,FMT") << fixtureHeader;
}

void TestKeepTags::filtersHeader()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, kept);

    const KeptTags tags = parsed(list);
    QByteArray result;
    for (const QByteArray &line : fixtureHeader.split('\n')) {
        // The piece after the last newline is empty and no header line, so it is skipped before
        // the question is asked.
        if (!line.isEmpty() && tags.keepsHeaderLine(line.constData(), size_t(line.size())))
            result += line + '\n';
    }
    QCOMPARE(result, kept);
    // An ID anywhere in the line, not a Description that mentions one.
    const QByteArray late = "##FORMAT=<Number=1,ID=AD,Type=String,Description=\"x,ID=GT\">";
    // The line's ID is AD, while its Description holds ",ID=GT" inside quotes. With the list
    // FMT/GT, a search that ignored the quotes could find GT and keep the line, though AD is not
    // listed.
    QCOMPARE(tags.keepsHeaderLine(late.constData(), size_t(late.size())), tags.keepsFormat("AD", 2));
}

void TestKeepTags::splitsAsBcftools_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("infoToo");
    QTest::addColumn<QByteArray>("groups");  // a groups file for -G; empty: per sample

    // Debian's bcftools 1.16 mishandles INFO/TAG items: it removes every
    // ##INFO line and keeps unlisted INFO keys after a listed one. Those
    // lists are compared on everything but INFO; the rules above cover it.
    const QByteArray perSample;
    QTest::newRow("FMT/GT") << QByteArray("FMT/GT") << true << perSample;
    QTest::newRow("INFO/DP,FMT/GT,AD") << QByteArray("INFO/DP,FMT/GT,AD") << false << perSample;
    QTest::newRow("FMT") << QByteArray("FMT") << true << perSample;
    QTest::newRow("INFO,FMT/GT,PL") << QByteArray("INFO,FMT/GT,PL") << true << perSample;
    QTest::newRow("FMT/PL,DP") << QByteArray("FMT/PL,DP") << true << perSample;
    QTest::newRow("INFO,FORMAT") << QByteArray("INFO,FORMAT") << true << perSample;
    // Tags the header lacks beside tags it has: as the tags it has.
    QTest::newRow("INFO/NOPE,FMT/GT") << QByteArray("INFO/NOPE,FMT/GT") << true << perSample;
    QTest::newRow("FMT/GT,GQQ,AD") << QByteArray("FMT/GT,GQQ,AD") << true << perSample;
    // Columns are the sample, its new name or "-" for none, and its groups. S1 is in both files,
    // g1 holds S1 and S3 renamed to third, and g2 holds S1 and S2, so one sample is written twice
    // and one renamed.
    const QByteArray groups = "S1\t-\tg1,g2\nS3\tthird\tg1\nS2\t-\tg2\n";
    QTest::newRow("FMT/GT,AD in groups") << QByteArray("FMT/GT,AD") << true << groups;
    QTest::newRow("INFO,FMT/DP in groups") << QByteArray("INFO,FMT/DP") << true << groups;
}

void TestKeepTags::splitsAsBcftools()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, infoToo);
    QFETCH(QByteArray, groups);

    // A new directory for each row, so the listings below see no file of another row.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath(QStringLiteral("in.vcf"));
    writeFile(input, fixture);
    QStringList grouping;
    if (!groups.isEmpty()) {
        writeFile(dir.filePath(QStringLiteral("groups.txt")), groups);
        grouping = QStringList{"-G", dir.filePath(QStringLiteral("groups.txt"))};
    }
    const QString theirs = dir.filePath(QStringLiteral("bcftools"));
    // bcftools prints nothing here when it succeeds. A failure comes back as "failed: " with its
    // message and shows in the comparison.
    QCOMPARE(run(QStringLiteral(BCFTOOLS), QStringList{"+split", "-k", QString::fromUtf8(list), "-o", theirs}
                                                + grouping + QStringList{input}),
             QByteArray());
    const QString ours = dir.filePath(QStringLiteral("ours"));
    QVERIFY(!run(QStringLiteral(OSTREL_SPLIT), QStringList{"-q", "-k", QString::fromUtf8(list), "-o", ours}
                                                   + grouping + QStringList{input})
                 .startsWith("failed"));

    // entryList() sorts by name, so the lists can be compared directly. Our names are checked
    // against fixed ones first, so two directories that are both empty or both wrong do not pass.
    const QStringList names = QDir(ours).entryList(QDir::Files);
    QCOMPARE(names, groups.isEmpty() ? QStringList({"S1.vcf", "S2.vcf", "S3.vcf"})
                                     : QStringList({"g1.vcf", "g2.vcf"}));
    QCOMPARE(names, QDir(theirs).entryList(QDir::Files));
    for (const QString &name : names) {
        const QString ourPath = ours + '/' + name;
        const QString theirPath = theirs + '/' + name;
        const QByteArray records = recordsOf(ourPath, infoToo);
        // Comes before the comparison because two files that both fail to open could give the same
        // failure text and seem equal.
        QVERIFY2(!records.startsWith("failed"), records.constData());
        // The fixture has five records, and each file must have them all. With FMT/GT the last two
        // lines lose their whole FORMAT and still have to be written.
        QCOMPARE(records.count('\n'), 5);
        QCOMPARE(records, recordsOf(theirPath, infoToo));
        QCOMPARE(tagLinesOf(ourPath, infoToo), tagLinesOf(theirPath, infoToo));
        // The column line names the same samples, renamed alike.
        QCOMPARE(run(QStringLiteral(BCFTOOLS), {"query", "-l", ourPath}),
                 run(QStringLiteral(BCFTOOLS), {"query", "-l", theirPath}));
    }
}

// Both the test and the programs it starts work without a display, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestKeepTags)
#include "tst_keeptags.moc"
