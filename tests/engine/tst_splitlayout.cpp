// What a run writes, file by file and byte by byte, for small inputs.

#include "split.h"
#include "splittesting.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The nine columns before the samples, without a line end, so that each row can add its own sample
// names. `fixed` is the matching start of a data line.
const QByteArray columns = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
const QByteArray fixed = "1\t100\t.\tA\tG\t50\tPASS\t.\tGT";
const RunFacts done2 = doneFacts(2);
// No column line, or one that names fewer than two samples.
const RunFacts noColumnLine = failedFacts(Failure::Kind::NoColumnLine);
const RunFacts tooFewSamples = failedFacts(Failure::Kind::TooFewSamples);

// The text goes through QString, so `utf8` must be valid UTF-8: invalid bytes would be replaced
// before the encoder sees them.
QByteArray encoded(const QByteArray &utf8, QStringEncoder::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder.encode(QString::fromUtf8(utf8));
}

} // namespace

class TestSplitLayout : public QObject
{
    Q_OBJECT

private slots:
    void writesLayout_data();
    void writesLayout();
    void decodesByteOrderMarks_data();
    void decodesByteOrderMarks();
};

// An empty `files` column stands for a run that must not even create its directory.
void TestSplitLayout::writesLayout_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<RunFacts>("facts");
    QTest::addColumn<FileContents>("files");

    QTest::newRow("worked example")
        << QByteArray("##fileformat=VCFv4.1\n"
                      "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n"
                      "1\t100\t.\tA\tG\t50\tPASS\t.\tGT\t0/1\t1/1\n"
                      "1\t200\t.\tC\tT\t60\tPASS\t.\tGT\t0/0\n")
        << doneFacts(2, 1, 4)
        << FileContents{{"S1.vcf", "##fileformat=VCFv4.1\n"
                                   "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\n"
                                   "1\t100\t.\tA\tG\t50\tPASS\t.\tGT\t0/1\n"
                                   "1\t200\t.\tC\tT\t60\tPASS\t.\tGT\t0/0\n"},
                        {"S2.vcf", "##fileformat=VCFv4.1\n"
                                   "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS2\n"
                                   "1\t100\t.\tA\tG\t50\tPASS\t.\tGT\t1/1\n"}};

    QTest::newRow("no header lines: one empty line instead")
        << columns + "\tA\tB\n" + fixed + "\ta\tb\n"
        << done2
        << FileContents{{"A.vcf", "\n" + columns + "\tA\n" + fixed + "\ta\n"},
                        {"B.vcf", "\n" + columns + "\tB\n" + fixed + "\tb\n"}};

    QTest::newRow("empty header line kept")
        << "##a\n\n" + columns + "\tA\tB\n"
        << done2
        << FileContents{{"A.vcf", "##a\n\n" + columns + "\tA\n"},
                        {"B.vcf", "##a\n\n" + columns + "\tB\n"}};

    // The search is case-sensitive, so `#chrom` stays a header line and `#Cx` is taken. Its own
    // column names give way to the standard ones, while A and B are kept. The later #CHROM line is
    // then plain data and is split like any other line, with C going to A.vcf and D to B.vcf.
    QTest::newRow("first #C line is the column line, whatever its names")
        << QByteArray("##x\n#chrom\tp\ti\tr\ta\tq\tf\ti\tf\tL1\tL2\n"
                      "#Cx\tp\ti\tr\ta\tq\tf\ti\tf\tA\tB\n" + columns + "\tC\tD\n" + fixed + "\t1\t2\n")
        << done2
        << FileContents{{"A.vcf", "##x\n#chrom\tp\ti\tr\ta\tq\tf\ti\tf\tL1\tL2\n" + columns + "\tA\n"
                                      + columns + "\tC\n" + fixed + "\t1\n"},
                        {"B.vcf", "##x\n#chrom\tp\ti\tr\ta\tq\tf\ti\tf\tL1\tL2\n" + columns + "\tB\n"
                                      + columns + "\tD\n" + fixed + "\t2\n"}};

    // `#Comment line` starts with #C and has no tabs, hence no samples. The proper column line
    // after it is not looked at.
    QTest::newRow("#Comment without samples ends the search")
        << "#Comment line\n" + columns + "\tA\tB\n" << tooFewSamples << FileContents();

    QTest::newRow("trailing tab names an empty sample")
        << columns + "\tA\tB\t\n" + fixed + "\ta\tb\tc\n"
        << doneFacts(3)
        << FileContents{{"A.vcf", "\n" + columns + "\tA\n" + fixed + "\ta\n"},
                        {"B.vcf", "\n" + columns + "\tB\n" + fixed + "\tb\n"},
                        {"_.vcf", "\n" + columns + "\t\n" + fixed + "\tc\n"}};

    // A CR goes wherever it stands, not only before an LF: `1\r00` becomes POS 100. The last line
    // gets the LF that it lacks.
    QTest::newRow("CRLF and stray CRs dropped, last line without LF")
        << "##h\r\n" + columns + "\tA\tB\r\n1\t1\r00\t.\tA\tG\t50\tPASS\t.\tGT\ta\tb\r\r\n\r" + fixed
               + "\tc\r\td"
        << done2
        << FileContents{{"A.vcf", "##h\n" + columns + "\tA\n" + fixed + "\ta\n" + fixed + "\tc\n"},
                        {"B.vcf", "##h\n" + columns + "\tB\n" + fixed + "\tb\n" + fixed + "\td\n"}};

    QTest::newRow("short, long and empty data lines")
        << columns + "\tA\tB\n" + fixed + "\ta\n\n1\t2\t3\t4\t5\t6\t7\t8\t9\n" + fixed
               + "\ta\tb\textra\tmore\n" + fixed + "\t\n#not\ta\theader\n\n"
        << doneFacts(2, 7, 2)
        << FileContents{{"A.vcf", "\n" + columns + "\tA\n" + fixed + "\ta\n" + fixed + "\ta\n" + fixed + "\t\n"},
                        {"B.vcf", "\n" + columns + "\tB\n" + fixed + "\tb\n"}};

    QTest::newRow("one sample") << columns + "\tA\n" + fixed + "\ta\n" << tooFewSamples << FileContents();
    QTest::newRow("empty input") << QByteArray() << noColumnLine << FileContents();
    // All three lines start with #, but none with #C.
    QTest::newRow("no column line") << QByteArray("##a\n#chrom\tx\n#\n") << noColumnLine << FileContents();
    QTest::newRow("#C alone") << QByteArray("#C\n") << tooFewSamples << FileContents();

    // The \xff\xfe here is inside a data line, so it is no byte order mark. The bytes of the name
    // go unchanged into the file name too.
    QTest::newRow("bytes invalid in UTF-8 copied through")
        << columns + "\tna\xefve\tB\n" + fixed + "\t\xff\xfe\tb\n"
        << done2
        << FileContents{{"na\xefve.vcf", "\n" + columns + "\tna\xefve\n" + fixed + "\t\xff\xfe\n"},
                        {"B.vcf", "\n" + columns + "\tB\n" + fixed + "\tb\n"}};

    // Base names are cut to 240 bytes. `straddling` has 239 letters and a two-byte character, 241
    // in all; a cut at 240 would split that character, so the name ends at 239.
    const QByteArray longName(300, 'n');
    const QByteArray straddling = QByteArray(239, 'm') + "\xc3\xa9";
    // Slashes, backslashes and control characters become `_` in file names, while the column line
    // inside keeps the real name. The second A takes A_2, so the sample really called A_2 moves on
    // to A_2_2. The literal is broken after \x01 because the hex escape would take in the `d`.
    QTest::newRow("unsafe, duplicate and long names")
        << columns + "\ta/b\t..\tback\\slash\tc\x01" "d\te\x7f\tA\tA\tA_2\t" + longName + "\t" + straddling + "\n"
               + fixed + "\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\n"
        << doneFacts(10)
        << FileContents{{"a_b.vcf", "\n" + columns + "\ta/b\n" + fixed + "\t1\n"},
                        {"_...vcf", "\n" + columns + "\t..\n" + fixed + "\t2\n"},
                        {"back_slash.vcf", "\n" + columns + "\tback\\slash\n" + fixed + "\t3\n"},
                        {"c_d.vcf", "\n" + columns + "\tc\x01" "d\n" + fixed + "\t4\n"},
                        {"e_.vcf", "\n" + columns + "\te\x7f\n" + fixed + "\t5\n"},
                        {"A.vcf", "\n" + columns + "\tA\n" + fixed + "\t6\n"},
                        {"A_2.vcf", "\n" + columns + "\tA\n" + fixed + "\t7\n"},
                        {"A_2_2.vcf", "\n" + columns + "\tA_2\n" + fixed + "\t8\n"},
                        {QByteArray(240, 'n') + ".vcf", "\n" + columns + "\t" + longName + "\n" + fixed + "\t9\n"},
                        {QByteArray(239, 'm') + ".vcf", "\n" + columns + "\t" + straddling + "\n" + fixed + "\t10\n"}};
}

// Plain, and compressed at two levels: a compressed file is the plain one,
// with ".gz" after its name.
void TestSplitLayout::writesLayout()
{
    QFETCH(QByteArray, input);
    QFETCH(RunFacts, facts);
    QFETCH(FileContents, files);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.vcf"));
    writeFile(path, input);

    QCOMPARE(factsOf(splitOnDisk(path)), facts);
    const QString sampleDirectory = dir.filePath(QStringLiteral("in.vcf_samples"));
    QCOMPARE(QDir(sampleDirectory).exists(), !files.isEmpty());
    QCOMPARE(readDirectory(sampleDirectory), files);
    // Besides the input there may be the sample directory and nothing else, so a stray temporary
    // file fails the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), files.isEmpty() ? 1 : 2);
    // The directory must go before the next run, which would otherwise find its name taken and
    // write elsewhere.
    removeDirectory(sampleDirectory);

    for (const int level : {0, 6}) {
        SplitRequest request;
        request.output.format = OutputFiles::Format::Compressed;
        request.output.compressionLevel = level;
        // Without this, index files would stand among the sample files and be read as such below.
        request.output.index = OutputFiles::Index::None;
        QCOMPARE(factsOf(splitOnDisk(path, QString(), request)), facts);
        FileContents inflated;
        for (const QByteArray &name : readDirectory(sampleDirectory).keys())
            inflated.insert(name, readBgzfFile(QFile::encodeName(sampleDirectory) + '/' + name));
        FileContents expected;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            expected.insert(it.key() + ".gz", it.value());
        QCOMPARE(inflated, expected);
        removeDirectory(sampleDirectory);
    }
}

void TestSplitLayout::decodesByteOrderMarks_data()
{
    QTest::addColumn<QByteArray>("input");

    // The text mixes characters of two, three and four UTF-8 bytes, in a header line, a sample
    // name and a field.
    const QByteArray text = "##t\xc3\xa9st \xf0\x9d\x84\x9e\r\n" + columns + "\tA\t\xc3\xa9\n" + fixed + "\ta\t\xe2\x82\xac\n";
    QTest::newRow("UTF-8 mark dropped") << "\xef\xbb\xbf" + text;
    QTest::newRow("UTF-16LE") << encoded(text, QStringEncoder::Utf16LE);
    QTest::newRow("UTF-16BE") << encoded(text, QStringEncoder::Utf16BE);
    // The UTF-32LE mark, FF FE 00 00, starts with the UTF-16LE mark, FF FE, so a reader has to
    // look for the longer one first.
    QTest::newRow("UTF-32LE") << encoded(text, QStringEncoder::Utf32LE);
    QTest::newRow("UTF-32BE") << encoded(text, QStringEncoder::Utf32BE);
}

void TestSplitLayout::decodesByteOrderMarks()
{
    QFETCH(QByteArray, input);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.vcf"));
    writeFile(path, input);

    QCOMPARE(factsOf(splitOnDisk(path)), done2);
    const QByteArray header = "##t\xc3\xa9st \xf0\x9d\x84\x9e\n";
    // One expectation serves all encodings: the files are UTF-8 without a mark, and the CR of the
    // header line is gone.
    const FileContents expected{{"A.vcf", header + columns + "\tA\n" + fixed + "\ta\n"},
                                {"\xc3\xa9.vcf", header + columns + "\t\xc3\xa9\n" + fixed + "\t\xe2\x82\xac\n"}};
    QCOMPARE(readDirectory(dir.filePath(QStringLiteral("in.vcf_samples"))), expected);
}

QTEST_GUILESS_MAIN(TestSplitLayout)
#include "tst_splitlayout.moc"
