// The reference splitter itself, against layouts worked out by hand, so that
// agreeing with it means something.

#include "referencesplitter.h"

#include <QByteArray>
#include <QMap>
#include <QStringEncoder>
#include <QStringList>
#include <QTest>

namespace {

using Files = QMap<QByteArray, QByteArray>;

// The nine fixed columns. A sample's own column line is this text, a tab, the sample name and a
// line feed.
const QByteArray columns = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
// One field for each of the nine columns, without a sample value; rows append a tab and a value
// per sample.
const QByteArray fixed = "1\t100\t.\tA\tG\t50\tPASS\t.\tGT";
// U+FFFD in UTF-8, expected wherever a code unit cannot be decoded.
const QByteArray replacement = "\xEF\xBF\xBD";
// The full message list for two samples when each data line has one field per sample; otherwise a
// note stands before "Done".
const QStringList done2 = {QStringLiteral("Processing 2 samples"), QStringLiteral("Done")};
const QStringList notFound = {QStringLiteral("Multi-sample VCF not found")};

const QByteArray workedExample = "##fileformat=VCFv4.1\n"
                                 "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n"
                                 "1\t100\t.\tA\tG\t50\tPASS\t.\tGT\t0/1\t1/1\n"
                                 "1\t200\t.\tC\tT\t60\tPASS\t.\tGT\t0/0\n";
// The second data line has a value for S1 only, so S1.vcf gets both lines and S2.vcf just the
// first.
const Files workedExampleFiles = {{"S1.vcf", "##fileformat=VCFv4.1\n"
                                             "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\n"
                                             "1\t100\t.\tA\tG\t50\tPASS\t.\tGT\t0/1\n"
                                             "1\t200\t.\tC\tT\t60\tPASS\t.\tGT\t0/0\n"},
                                  {"S2.vcf", "##fileformat=VCFv4.1\n"
                                             "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS2\n"
                                             "1\t100\t.\tA\tG\t50\tPASS\t.\tGT\t1/1\n"}};

// Two samples A and B with the given header block (and no data lines).
Files headerOnly(const QByteArray &headerBlock)
{
    // The header block must bring its own line feed, because the column line is appended straight
    // after it.
    return {{"A.vcf", headerBlock + columns + "\tA\n"}, {"B.vcf", headerBlock + columns + "\tB\n"}};
}

// Code units written out by hand, so that they may be invalid on purpose.
QByteArray units(const QList<quint32> &values, int width, bool bigEndian)
{
    QByteArray bytes;
    for (const quint32 value : values) {
        for (int i = 0; i < width; ++i) {
            // The lowest byte comes first in little-endian order, the highest in big-endian. With
            // 0xFEFF and width 2, little-endian uses shifts 0 and 8 and gives FF FE; big-endian
            // uses 8 and 0 and gives FE FF.
            const int shift = 8 * (bigEndian ? width - 1 - i : i);
            bytes += char(value >> shift & 0xFF);
        }
    }
    return bytes;
}

// One unit per byte, which is right only for ASCII: a multi-byte UTF-8 character would turn into
// several unrelated code points.
QList<quint32> asciiUnits(const QByteArray &ascii)
{
    QList<quint32> values;
    for (const char c : ascii)
        values.append(quint32(static_cast<unsigned char>(c)));
    return values;
}

// A header line "##" holding the given code units, then a column line for
// A and B, all in one encoding with its byte-order mark.
QByteArray headerWithUnits(const QList<quint32> &badUnits, int width, bool bigEndian)
{
    // The mark is the same number at either width; units() spreads it over two or four bytes like
    // the text after it.
    const QList<quint32> mark = {width == 2 ? 0xFEFFu : 0x0000FEFFu};
    return units(mark + asciiUnits("##") + badUnits + asciiUnits("\n" + columns + "\tA\tB\n"), width, bigEndian);
}

// For valid text only: fromUtf8 would already replace invalid bytes, so broken input has to be
// built with units() instead.
QByteArray encoded(const QByteArray &utf8, QStringEncoder::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder.encode(QString::fromUtf8(utf8));
}

// An empty sample name leaves two tabs in a row, or a trailing tab when it is the last one.
QByteArray columnLineFor(const QList<QByteArray> &samples)
{
    QByteArray line = columns;
    for (const QByteArray &sample : samples)
        line += '\t' + sample;
    return line + '\n';
}

QStringList messagesOf(const ReferenceSplit &split)
{
    QStringList messages;
    for (const std::string &message : split.messages)
        messages.append(QString::fromStdString(message));
    return messages;
}

// Names and contents stay bytes and never pass through QString, so files with invalid UTF-8
// compare exactly.
Files filesOf(const ReferenceSplit &split)
{
    Files files;
    for (const auto &[name, contents] : split.files)
        files.insert(QByteArray::fromStdString(name), QByteArray::fromStdString(contents));
    return files;
}

} // namespace

class TestReferenceSplitter : public QObject
{
    Q_OBJECT

private slots:
    void writesLayout_data();
    void writesLayout();
    void decodes_data();
    void decodes();
    void namesFiles_data();
    void namesFiles();
    void reportsProgress_data();
    void reportsProgress();
};

void TestReferenceSplitter::writesLayout_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<Files>("files");

    QTest::newRow("worked example") << workedExample << QStringList{"Processing 2 samples", "Note: 1 data lines do not have one field per sample; the first is line 4", "Done"}
                                    << workedExampleFiles;
    // CRs vanish wherever they stand: "S\r2" names the sample S2, and "##a\r\r" becomes "##a". The
    // last line lacks a line feed but has both sample values, so it counts as whole and is written
    // with one.
    QTest::newRow("CRLF and stray CRs, no final LF")
        << QByteArray("##a\r\r\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS\r2\r\n"
                      "1\t100\t.\tA\tG\t50\tPASS\t.\tGT\t0/1\t1/1\r\n1\t200\t.\tC\tT\t60\tPASS\t.\tGT\t0/0\t0|1")
        << done2
        << Files{{"S1.vcf", "##a\n" + columns + "\tS1\n" + fixed + "\t0/1\n" + "1\t200\t.\tC\tT\t60\tPASS\t.\tGT\t0/0\n"},
                 {"S2.vcf", "##a\n" + columns + "\tS2\n" + fixed + "\t1/1\n" + "1\t200\t.\tC\tT\t60\tPASS\t.\tGT\t0|1\n"}};
    // The same short last line as in the worked example, but without a line feed. That turns a
    // mere note into a read error, and no files are expected at all, although the first data line
    // was complete.
    QTest::newRow("last line cut short, no final LF")
        << QByteArray("##a\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n"
                      "1\t100\t.\tA\tG\t50\tPASS\t.\tGT\t0/1\t1/1\n1\t200\t.\tC\tT\t60\tPASS\t.\tGT\t0/0")
        << QStringList{"Processing 2 samples", "Read error: the input ends inside a line (the file is truncated)"}
        << Files{};
    QTest::newRow("no header lines: one empty line")
        << columns + "\tA\tB\n" + fixed + "\ta\tb\n" << done2
        << Files{{"A.vcf", "\n" + columns + "\tA\n" + fixed + "\ta\n"},
                 {"B.vcf", "\n" + columns + "\tB\n" + fixed + "\tb\n"}};
    QTest::newRow("short, empty and long data lines")
        << columns + "\tA\tB\n\n1\t2\n" + fixed + "\n" + fixed + "\ta\tb\tc\td\n#C\t\t\t\t\t\t\t\t\t\t\n"
        << QStringList{"Processing 2 samples", "Note: 4 data lines do not have one field per sample; the first is line 2", "Done"}
        << Files{{"A.vcf", "\n" + columns + "\tA\n" + fixed + "\ta\n" + "#C\t\t\t\t\t\t\t\t\t\n"},
                 {"B.vcf", "\n" + columns + "\tB\n" + fixed + "\tb\n" + "#C\t\t\t\t\t\t\t\t\t\n"}};
    // The match is case-sensitive, so "#chrom" is kept as a header line. "#Cx" is taken as the
    // column line, yet its nine leading fields are written with the standard names. The real
    // column line that follows is then just data, giving C to A and D to B.
    QTest::newRow("first #C line is the column line")
        << "#chrom\t1\t2\t3\t4\t5\t6\t7\t8\tx\ty\n#Cx\t\t\t\t\t\t\t\t\tA\tB\n" + columnLineFor({"C", "D"})
        << done2
        << Files{{"A.vcf", "#chrom\t1\t2\t3\t4\t5\t6\t7\t8\tx\ty\n" + columns + "\tA\n" + columns + "\tC\n"},
                 {"B.vcf", "#chrom\t1\t2\t3\t4\t5\t6\t7\t8\tx\ty\n" + columns + "\tB\n" + columns + "\tD\n"}};
    // The empty sample keeps its tab in the column line, while its file is named "_".
    QTest::newRow("trailing tab names an empty sample")
        << "##h\n" + columns + "\tA\t\n" << done2 << Files{{"A.vcf", "##h\n" + columns + "\tA\n"},
                                                          {"_.vcf", "##h\n" + columns + "\t\n"}};
    // Without a byte-order mark nothing is decoded, so the bad bytes survive in the header, the
    // column line and the file name.
    QTest::newRow("invalid UTF-8 copied as is")
        << "##\xFF\xC3\n" + columns + "\tA\xE9\tB\n" << done2
        << Files{{"A\xE9.vcf", "##\xFF\xC3\n" + columns + "\tA\xE9\n"}, {"B.vcf", "##\xFF\xC3\n" + columns + "\tB\n"}};
    // From here on, no column line with at least two samples is found, so there is one message and
    // no file. The last row has a line too short to hold both characters of "#C".
    QTest::newRow("empty input") << QByteArray() << notFound << Files();
    QTest::newRow("no #C line") << QByteArray("##a\n#chrom\ta\n\n") << notFound << Files();
    QTest::newRow("one sample") << columnLineFor({"A"}) << notFound << Files();
    QTest::newRow("#C line of one character") << QByteArray("#\n") << notFound << Files();
}

void TestReferenceSplitter::writesLayout()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, messages);
    QFETCH(Files, files);

    const ReferenceSplit split = referenceSplit(input.toStdString());
    QCOMPARE(messagesOf(split), messages);
    QCOMPARE(filesOf(split), files);
}

void TestReferenceSplitter::decodes_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Files>("files");

    using E = QStringEncoder::Encoding;
    // A two-byte character and a four-byte one, the latter U+1F9EC, which needs a surrogate pair
    // in UTF-16. The CR checks that line ends are handled after decoding too.
    const QByteArray header = "##\xC3\xA9\xF0\x9F\xA7\xAC\r\n";
    const Files decodedHeader = headerOnly("##\xC3\xA9\xF0\x9F\xA7\xAC\n");
    const QByteArray rest = columnLineFor({"A", "B"});
    QTest::newRow("UTF-8 mark dropped") << "\xEF\xBB\xBF" + header + rest << decodedHeader;
    QTest::newRow("UTF-16LE") << encoded(header + rest, E::Utf16LE) << decodedHeader;
    QTest::newRow("UTF-16BE") << encoded(header + rest, E::Utf16BE) << decodedHeader;
    QTest::newRow("UTF-32LE") << encoded(header + rest, E::Utf32LE) << decodedHeader;
    QTest::newRow("UTF-32BE") << encoded(header + rest, E::Utf32BE) << decodedHeader;
    // The same three bytes further on are ordinary content and stay.
    QTest::newRow("mark only at the start") << "##\xEF\xBB\xBF\n" + rest << headerOnly("##\xEF\xBB\xBF\n");

    // Only the surrogate is replaced; the x after it must not be swallowed as its second half.
    QTest::newRow("UTF-16 lone high surrogate")
        << headerWithUnits({0xD83E, 'x'}, 2, false) << headerOnly("##" + replacement + "x\n");
    // A low surrogate with nothing before it, then a high one followed by the line feed: each
    // gives one replacement, and the line feed still ends the line.
    QTest::newRow("UTF-16 lone low surrogate")
        << headerWithUnits({0xDC00, 0xD83E}, 2, true) << headerOnly("##" + replacement + replacement + "\n");
    QTest::newRow("UTF-16 pair")
        << headerWithUnits({0xD83E, 0xDDEC}, 2, true) << headerOnly("##\xF0\x9F\xA7\xAC\n");
    // The explicit length is needed because the constructor would otherwise stop at the NUL.
    QTest::newRow("UTF-16 NUL kept, CR dropped")
        << headerWithUnits({0, '\r'}, 2, false) << headerOnly(QByteArray("##\0\n", 4));
    // 0x110000 is one past the last code point and 0xD800 is a surrogate, so both are replaced;
    // 0x10FFFF is the last valid one and is kept.
    QTest::newRow("UTF-32 beyond Unicode and surrogate")
        << headerWithUnits({0x110000, 0xD800, 0x10FFFF}, 4, false)
        << headerOnly("##" + replacement + replacement + "\xF4\x8F\xBF\xBF\n");

    // A truncated last unit ends the last data line, which gives B a line.
    const QList<quint32> dataUnits = asciiUnits(rest + fixed + "\ta\tb");
    // The replacement lands behind B's value, the last text in the input. The empty first line
    // stands for the missing header lines.
    const auto withLastValue = [&](const QByteArray &value) {
        return Files{{"A.vcf", "\n" + columns + "\tA\n" + fixed + "\ta\n"},
                     {"B.vcf", "\n" + columns + "\tB\n" + fixed + "\tb" + value + "\n"}};
    };
    QTest::newRow("UTF-16 truncated last unit")
        << units(QList<quint32>{0xFEFF} + dataUnits, 2, false) + "b" << withLastValue(replacement);
    // The waiting high surrogate and the stray byte are two separate errors, so two replacements
    // are expected.
    QTest::newRow("UTF-16 high surrogate, then a truncated unit")
        << units(QList<quint32>{0xFEFF} + dataUnits + QList<quint32>{0xD83E}, 2, true) + "b"
        << withLastValue(replacement + replacement);
    // Three leftover bytes of one four-byte unit make a single replacement, not three.
    QTest::newRow("UTF-32 truncated last unit")
        << units(QList<quint32>{0xFEFF} + dataUnits, 4, true) + QByteArray("\0\0\0", 3) << withLastValue(replacement);
}

void TestReferenceSplitter::decodes()
{
    QFETCH(QByteArray, input);
    QFETCH(Files, files);

    const ReferenceSplit split = referenceSplit(input.toStdString());
    // A truncated code unit is thus no read error: the run still has to end with "Done".
    QCOMPARE(messagesOf(split), done2);
    QCOMPARE(filesOf(split), files);
}

void TestReferenceSplitter::namesFiles_data()
{
    QTest::addColumn<QList<QByteArray>>("samples");
    QTest::addColumn<QList<QByteArray>>("fileNames");

    // Four bytes short of the 240-byte limit on a name before ".vcf", so a few more bytes place a
    // character across the cut.
    const QByteArray a236(236, 'a');
    // Slashes, backslashes, control bytes and 0x7F each become "_", while bytes from 0x80 up stay,
    // even an invalid one. The name ".." gets a "_" in front, which with ".vcf" makes "_...vcf".
    QTest::newRow("unsafe characters")
        << QList<QByteArray>{"a/b", "c\\d", QByteArray("e\x01\0f", 4), "\x7F", "..", "\xC3\xA9\x80"}
        << QList<QByteArray>{"a_b.vcf", "c_d.vcf", "e__f.vcf", "_.vcf", "_...vcf", "\xC3\xA9\x80.vcf"};
    // The added "_" counts towards the limit: 300 dots become "_" and 239 dots, 240 bytes in all.
    QTest::newRow("hidden names") << QList<QByteArray>{".profile", "", QByteArray(300, '.')}
                                  << QList<QByteArray>{"_.profile.vcf", "_.vcf", "_" + QByteArray(239, '.') + ".vcf"};
    // The third sample finds its own name A_2 already taken by the second and becomes A_2_2. The
    // fourth finds A and A_2 taken and gets A_3.
    QTest::newRow("duplicates take the first free number")
        << QList<QByteArray>{"A", "A", "A_2", "A", "", ""}
        << QList<QByteArray>{"A.vcf", "A_2.vcf", "A_2_2.vcf", "A_3.vcf", "_.vcf", "__2.vcf"};
    QTest::newRow("unsafe characters can make duplicates")
        << QList<QByteArray>{"a/b", "a\\b", "a_b"} << QList<QByteArray>{"a_b.vcf", "a_b_2.vcf", "a_b_3.vcf"};
    // Duplicates are looked for after the cut: 250 and 241 x's both shrink to 240. The number is
    // added behind the cut name, which may then exceed 240 bytes.
    QTest::newRow("cut at 240 bytes")
        << QList<QByteArray>{QByteArray(250, 'x'), QByteArray(240, 'y'), QByteArray(241, 'x')}
        << QList<QByteArray>{QByteArray(240, 'x') + ".vcf", QByteArray(240, 'y') + ".vcf",
                             QByteArray(240, 'x') + "_2.vcf"};
    // In the first name the two-byte character covers bytes 239 and 240, so the cut moves back to
    // 239. In the second, a four-byte character starting at 237 goes with everything after it. In
    // the third, the first three-byte character fits and the second does not.
    QTest::newRow("cut before a split character")
        << QList<QByteArray>{"aaa" + a236 + "\xC3\xA9", "a" + a236 + "\xF0\x9F\xA7\xAC" + "b",
                             a236 + "\xE2\x82\xAC\xE2\x82\xAC"}
        << QList<QByteArray>{"aaa" + a236 + ".vcf", "a" + a236 + ".vcf", a236 + "\xE2\x82\xAC.vcf"};
    // The cut moves from 240 to 237 and stops there, although the next byte is still a
    // continuation byte. One more step would also drop the 0xF0, which the second name keeps.
    QTest::newRow("backs off three bytes at most")
        << QList<QByteArray>{a236 + "b" + QByteArray(10, '\x80'), a236 + "\xF0" + QByteArray(10, '\x80')}
        << QList<QByteArray>{a236 + "b.vcf", a236 + "\xF0.vcf"};
}

void TestReferenceSplitter::namesFiles()
{
    QFETCH(QList<QByteArray>, samples);
    QFETCH(QList<QByteArray>, fileNames);

    const ReferenceSplit split = referenceSplit((columnLineFor(samples) + fixed + "\t1\n").toStdString());
    // Equal counts, together with finding each of the distinct expected names below, rule out
    // extra files.
    QCOMPARE(qsizetype(split.files.size()), samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const auto file = split.files.find(fileNames.at(i).toStdString());
        QVERIFY2(file != split.files.end(), fileNames.at(i).constData());
        // The one data line has a single value, so only the first sample's file receives it.
        const QByteArray dataLine = i == 0 ? fixed + "\t1\n" : QByteArray();
        // The column line holds the sample name as given; replacing, cutting and numbering affect
        // the file name alone.
        QCOMPARE(QByteArray::fromStdString(file->second), "\n" + columns + '\t' + samples.at(i) + '\n' + dataLine);
    }
}

void TestReferenceSplitter::reportsProgress_data()
{
    QTest::addColumn<int>("dataLines");
    QTest::addColumn<QList<int>>("progress");

    // A progress message is due at each full 5000 data lines, so 4999 gives none and 15000 gives
    // one for its very last line.
    QTest::newRow("none") << 0 << QList<int>();
    QTest::newRow("4999") << 4999 << QList<int>();
    QTest::newRow("5000") << 5000 << QList<int>{5000};
    QTest::newRow("14999") << 14999 << QList<int>{5000, 10000};
    QTest::newRow("15000") << 15000 << QList<int>{5000, 10000, 15000};
}

// Empty data lines write nothing but count, and have no field per sample.
void TestReferenceSplitter::reportsProgress()
{
    QFETCH(int, dataLines);
    QFETCH(QList<int>, progress);

    const QByteArray input = columnLineFor({"A", "B", "C"}) + QByteArray(dataLines, '\n');
    QStringList messages = {QStringLiteral("Processing 3 samples")};
    for (const int count : progress)
        messages.append(QStringLiteral("Finished with %1 lines for 3 samples").arg(count));
    if (dataLines > 0)
        messages.append(QStringLiteral("Note: %1 data lines do not have one field per sample; the first is line 2").arg(dataLines));
    messages.append(QStringLiteral("Done"));
    QCOMPARE(messagesOf(referenceSplit(input.toStdString())), messages);
}

QTEST_GUILESS_MAIN(TestReferenceSplitter)
#include "tst_referencesplitter.moc"
