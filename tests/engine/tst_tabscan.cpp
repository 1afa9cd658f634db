// Finding and counting tabs sixteen and sixty-four bytes at a time: the same
// answers as a byte-by-byte walk, at every length that ends inside a block of
// 16 or 64 bytes or a counted stretch, and with every byte a tab (the most a
// byte lane has to count).

#include "tabscan.h"

#include <QTest>

#include <algorithm>

namespace {

// n bytes with a tab wherever place % every == every - 1; no tab for every 0.
QByteArray tabbed(int n, int every)
{
    QByteArray text(n, 'x');
    for (int place = 0; every > 0 && place < n; ++place) {
        if (place % every == every - 1)
            text[place] = '\t';
    }
    return text;
}

// Where the scan stopped, from the text's start; -1 for nowhere.
qint64 offset(const char *begin, const char *at)
{
    return at ? at - begin : -1;
}

const char *skippedByteByByte(const char *p, const char *end, int count)
{
    for (; p != end; ++p) {
        if (*p == '\t' && --count == 0)
            return p + 1;
    }
    return nullptr;
}

// Every count near either end, a spread between.
int nextCount(int count, qint64 tabs)
{
    return count < 70 || count > tabs - 70 ? count + 1 : count + 37;
}

} // namespace

class TestTabScan : public QObject
{
    Q_OBJECT

private slots:
    void scans_data();
    void scans();
};

void TestTabScan::scans_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("every");
    const int stretch = 255 * 16;
    for (const int size : {0, 1, 15, 16, 17, 63, 64, 65, 127, 128, 200, stretch - 1, stretch, stretch + 17,
                           2 * stretch + 64, 10000}) {
        for (const int every : {0, 1, 2, 4, 7, 64, 5000}) {
            const QByteArray name = QByteArray::number(size) + " bytes, tab every " + QByteArray::number(every);
            QTest::newRow(name.constData()) << size << every;
        }
    }
}

void TestTabScan::scans()
{
    QFETCH(int, size);
    QFETCH(int, every);
    const QByteArray text = tabbed(size, every);
    const char *const begin = text.constData();
    const char *const end = begin + text.size();
    const auto tabs = std::count(begin, end, '\t');
    QCOMPARE(countTabs(begin, end), size_t(tabs));
    for (const char *from = begin; from <= std::min(end, begin + 20); ++from) {
        const auto ahead = std::count(from, end, '\t');
        QCOMPARE(countTabs(from, end), size_t(ahead));
        for (int count = 1; count <= ahead + 1; count = nextCount(count, ahead))
            QCOMPARE(offset(begin, skipTabs(from, end, count)), offset(begin, skippedByteByByte(from, end, count)));
        QCOMPARE(offset(begin, findTab(from, end)), offset(begin, std::find(from, end, '\t')));
    }
}

QTEST_GUILESS_MAIN(TestTabScan)
#include "tst_tabscan.moc"
