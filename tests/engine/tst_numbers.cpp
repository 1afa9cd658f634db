// The one number parser: read as C's strtoll reads it (which tabix and
// htslib call for POS, END= and contig lengths), with strtoll itself the
// oracle on the same text; plain decimal where a whole read and a read
// through an index must agree; and what POS is.

#include "vcfline.h"

#include <QTest>

#include <cerrno>
#include <cstdlib>

// The tests run three readers of number texts over tables of rows. The first two pairs of slots
// share one list of texts, so a text added there is tried in both bases and as plain decimal,
// while POS has rows of its own. The readers take a begin and an end pointer. In the shared-list
// tests a digit stands right behind the end, so reading on past "12" would give 125. The macro
// lets PosReading be a column of test data.
Q_DECLARE_METATYPE(PosReading)

namespace {

const char *const texts[] = {
    "", "0", "7", "12", "  12", "\t12", "\n12", "+12", "-12", "+", "-", "- 1", "+-1", "010", "08", "0x1f", "0X1F",
    "0x", "0xg", "0x1g", "1e3", "12abc", "abc", "z", "12 34", "000000000000000001", "123456789012345678",
    "1234567890123456789", "9223372036854775807", "9223372036854775808", "-9223372036854775808",
    "-9223372036854775809", "99999999999999999999999", "0x7fffffffffffffff", "0x8000000000000000", "-0x10",
};

bool plainDigits(const QByteArray &text)
{
    // Eighteen nines still fit in 64 bits, but nineteen may not, so the length alone rules out
    // overflow. "1234567890123456789" would fit and is refused all the same; leading zeros count
    // towards the length.
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

class TestNumbers : public QObject
{
    Q_OBJECT

private slots:
    void readAsStrtoll_data();
    void readAsStrtoll();
    void plainDecimal_data();
    void plainDecimal();
    void pos_data();
    void pos();
};

void TestNumbers::readAsStrtoll_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("base");
    for (const char *text : texts) {
        // Base 0 lets the prefix choose: "010" is 8 there and 10 in base 10, "0x1f" is 31 and 0.
        for (const int base : {0, 10})
            QTest::addRow("\"%s\", base %d", text, base) << QByteArray(text) << base;
    }
}

void TestNumbers::readAsStrtoll()
{
    QFETCH(QByteArray, text);
    QFETCH(int, base);
    char *stop = nullptr;
    errno = 0;
    const long long expected = std::strtoll(text.constData(), &stop, base);
    // Digits after the end are not read: the text need not end in a NUL.
    const QByteArray followed = text + "5";
    bool read = false;
    QCOMPARE(readNumberAsC(followed.constData(), followed.constData() + text.size(), base, read), expected);
    // strtoll leaves stop at the start when it finds no number, as for "-" or "abc". A number out
    // of range still counts as read, with the nearest limit as its value.
    QCOMPARE(read, stop != text.constData());
}

void TestNumbers::plainDecimal_data()
{
    QTest::addColumn<QByteArray>("text");
    for (const char *text : texts)
        QTest::addRow("\"%s\"", text) << QByteArray(text);
}

void TestNumbers::plainDecimal()
{
    QFETCH(QByteArray, text);
    const QByteArray followed = text + "5";
    const qint64 value = parseNumber(followed.constData(), followed.constData() + text.size());
    // -1 stands for a refusal, so signed texts are refused too: "-12" and "+12" both give -1.
    QCOMPARE(value, plainDigits(text) ? std::strtoll(text.constData(), nullptr, 10) : -1);
}

void TestNumbers::pos_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<PosReading>("reading");
    QTest::addColumn<qint64>("line");  // linePosition() of a line with this POS

    QTest::newRow("number") << QByteArray("100") << PosReading::Number << 100LL;
    // POS 0 is read as a number, yet the line has no position: the two results are checked apart
    // for this reason.
    QTest::newRow("zero") << QByteArray("0") << PosReading::Number << -1LL;
    QTest::newRow("leading zero") << QByteArray("0100") << PosReading::LeadingZero << -1LL;
    QTest::newRow("zeros") << QByteArray("00") << PosReading::LeadingZero << -1LL;
    QTest::newRow("sign") << QByteArray("+100") << PosReading::NotNumber << -1LL;
    QTest::newRow("blank") << QByteArray(" 100") << PosReading::NotNumber << -1LL;
    QTest::newRow("empty") << QByteArray() << PosReading::NotNumber << -1LL;
    QTest::newRow("hex") << QByteArray("0x10") << PosReading::LeadingZero << -1LL;
    QTest::newRow("19 digits") << QByteArray("1000000000000000000") << PosReading::NotNumber << -1LL;
}

void TestNumbers::pos()
{
    QFETCH(QByteArray, text);
    QFETCH(PosReading, reading);
    QFETCH(qint64, line);
    qint64 value = -1;
    QCOMPARE(readPos(text.constData(), text.constData() + text.size(), value), reading);
    // The value is compared only for a plain number; for the other readings the test asks nothing
    // of it.
    if (reading == PosReading::Number)
        QCOMPARE(value, std::strtoll(text.constData(), nullptr, 10));
    const QByteArray dataLine = "1\t" + text + "\t.\tA\tC";
    QCOMPARE(linePosition(dataLine.constData(), dataLine.constData() + dataLine.size()), line);
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
