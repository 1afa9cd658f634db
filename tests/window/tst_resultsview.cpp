// The results dialog alone: its columns sort by number, its chart shows
// the measure chosen, with 2,504 samples too.

#include "measurechart.h"
#include "resultstable.h"
#include "writtenfilesdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

#include <cmath>

namespace {

// place: the sample's among the counted ones.
WrittenFile file(const QByteArray &sample, qint64 lines, int place)
{
    return {sample + ".vcf", {sample}, lines, {}, std::nullopt, {place}};
}

// Sets only the fields the tests tell apart; the rest, singletons among them, stay zero. The mean
// depth is depthSum over depths: 49 over 4 is 12.25.
CountedSample counted(const QByteArray &sample, qint64 het, qint64 ts, qint64 tv, quint64 depthSum, qint64 depths)
{
    CountedSample made{sample, {}};
    made.stats.het = het;
    made.stats.transitions = ts;
    made.stats.transversions = tv;
    made.stats.depthSum = depthSum;
    made.stats.depthCount = depths;
    return made;
}

// Names, counts and numbers whose text order is not their order.
const QList<WrittenFile> threeFiles{file("s10", 1000, 0), file("s100", 12000, 1), file("s2", 999, 2)};
// In the order of the places given in threeFiles, which index this list: a sample moved here
// without its place would lend its numbers to another file. s100 has no transversion and so no
// ratio; the other two have 10/1 and 10/2.
const QList<CountedSample> threeSamples{counted("s10", 10, 10, 1, 20, 2), counted("s100", 9, 7, 0, 19, 2),
                                        counted("s2", 100, 10, 2, 49, 4)};

} // namespace

// Needs no main window, run or files: each test builds its dialog or chart from the constants
// above or from values of its own.
class ResultsViewTest : public QObject
{
    Q_OBJECT

private slots:
    void sortsByNumber_data();
    void sortsByNumber();
    void chartShowsTheMeasure_data();
    void chartShowsTheMeasure();
    void chartOfManySamples();
};

void ResultsViewTest::sortsByNumber_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("sorted");
    // Compared as text, "1,000" and "12,000" would come before "999"; the separators must not
    // reach the comparison.
    QTest::newRow("data lines") << "Data lines" << Qt::AscendingOrder << QStringList{"999", "1,000", "12,000"};
    QTest::newRow("het") << "Het" << Qt::AscendingOrder << QStringList{"9", "10", "100"};
    QTest::newRow("het, descending") << "Het" << Qt::DescendingOrder << QStringList{"100", "10", "9"};
    // The sample without a ratio has an empty cell, which sorts below every number.
    QTest::newRow("ts/tv, none first") << "Ts/Tv" << Qt::AscendingOrder << QStringList{"", "5.00", "10.00"};
    QTest::newRow("mean depth") << "Mean depth" << Qt::AscendingOrder << QStringList{"9.5", "10.0", "12.2"};
    // Digits inside a name count as a number: by characters alone, s10 and s100 would come before
    // s2.
    QTest::newRow("samples as read") << "Samples" << Qt::AscendingOrder << QStringList{"s2", "s10", "s100"};
}

void ResultsViewTest::sortsByNumber()
{
    QFETCH(QString, heading);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, sorted);
    WrittenFilesDialog dialog(threeFiles, threeSamples, QString());
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("filesTable"));
    const int column = headingColumn(table, heading);
    QVERIFY(column >= 0);
    // Until a column is chosen, the rows stand as the files were given.
    QCOMPARE(columnTexts(table, 0), (QStringList{"s10.vcf", "s100.vcf", "s2.vcf"}));
    // Moving the indicator sorts a table that has sorting enabled, as a click on the heading does.
    table->horizontalHeader()->setSortIndicator(column, order);
    QCOMPARE(columnTexts(table, column), sorted);
}

void ResultsViewTest::chartShowsTheMeasure_data()
{
    QTest::addColumn<QString>("measure");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QStringList>("tips");  // along the chart, left to right
    QTest::newRow("het") << "Het" << QList<double>{10, 9, 100}
                         << QStringList{"s10: 10 Het", "s100: 9 Het", "s2: 100 Het"};
    // NAN stands for no value. The bar keeps its place in the list, but has no tip, so three
    // values give two tips.
    QTest::newRow("ts/tv, one without") << "Ts/Tv" << QList<double>{10, NAN, 5}
                                        << QStringList{"s10: 10.00 Ts/Tv", "s2: 5.00 Ts/Tv"};
    // The bar keeps the full 12.25 while its tip shows the rounded text of the table.
    QTest::newRow("mean depth") << "Mean depth" << QList<double>{10, 9.5, 12.25}
                                << QStringList{"s10: 10.0 Mean depth", "s100: 9.5 Mean depth", "s2: 12.2 Mean depth"};
    // Zero is a value, unlike a missing ratio: the bars keep their tips even though the highest of
    // them is 0.
    QTest::newRow("singletons, all none") << "Singletons" << QList<double>{0, 0, 0}
                                          << QStringList{"s10: 0 Singletons", "s100: 0 Singletons", "s2: 0 Singletons"};
}

void ResultsViewTest::chartShowsTheMeasure()
{
    QFETCH(QString, measure);
    QFETCH(QList<double>, values);
    QFETCH(QStringList, tips);
    WrittenFilesDialog dialog(threeFiles, threeSamples, QString());
    auto *box = dialog.findChild<QComboBox *>(QStringLiteral("measureBox"));
    auto *chart = dialog.findChild<MeasureChart *>(QStringLiteral("measureChart"));
    QCOMPARE(box->count(), int(statsHeadings.size()));
    // A measure missing from the box gives index -1, which the comparison of chart->measure()
    // below then catches.
    box->setCurrentIndex(box->findText(measure));
    QCOMPARE(chart->measure(), measure);
    QCOMPARE(chart->bars().size(), values.size());
    for (int bar = 0; bar < values.size(); ++bar) {
        QCOMPARE(chart->bars()[bar].label, QString::fromUtf8(threeFiles[bar].samples.first()));
        // NaN does not equal itself, so missing values are matched by isnan() and only real ones
        // by value.
        QCOMPARE(std::isnan(chart->bars()[bar].value), std::isnan(values[bar]));
        if (!std::isnan(values[bar]))
            QCOMPARE(chart->bars()[bar].value, values[bar]);
    }
    // A fixed size for the walk below, which asks for the tip at each pixel column of one row. A
    // bar many pixels wide gives the same tip again and again and is noted once; places without a
    // tip are skipped.
    chart->resize(300, 150);
    QStringList along;
    for (int x = 0; x < chart->width(); ++x) {
        const QString tip = chart->toolTipAt(QPoint(x, 100));
        if (!tip.isEmpty() && (along.isEmpty() || along.last() != tip))
            along.append(tip);
    }
    QCOMPARE(along, tips);
}

// 2,504 bars in a few hundred pixels: the column holding the outlier names it.
void ResultsViewTest::chartOfManySamples()
{
    QList<MeasureChart::Bar> bars;
    // All values are 0 to 6 except 900 at bar 1700. The third member is the text shown for the
    // bar, here its number, which is why the tip and the title below say 1700 and not 900.
    for (int bar = 0; bar < 2504; ++bar)
        bars.append({QStringLiteral("HG%1").arg(bar), bar == 1700 ? 900.0 : double(bar % 7), QString::number(bar)});
    MeasureChart chart;
    chart.resize(400, 150);
    chart.setBars(bars, QStringLiteral("Het"));
    QStringList named;
    for (int x = 0; x < chart.width(); ++x) {
        const QString tip = chart.toolTipAt(QPoint(x, 80));
        // At least six bars share each pixel column, so the tip names the highest and says of how
        // many; that count is left open here.
        if (tip.startsWith(QStringLiteral("HG1700: 1700 Het (highest of ")))
            named.append(tip);
    }
    // Exactly one: a bar belongs to a single pixel column, neither lost nor counted in two.
    QCOMPARE(named.size(), 1);
    QCOMPARE(chart.title(), QStringLiteral("Het by file · highest HG1700: 1700"));
    // Painted: the outlier's column alone reaches high in the plot (the
    // right margin shows the background).
    const QImage image = chart.grab().toImage();
    // Two fifths down from the top. On a scale that reaches 900, bars of at most 6 stay far below
    // this row.
    const int y = image.height() * 2 / 5;
    const QColor background = image.pixelColor(image.width() - 1, y);
    int tallColumns = 0;
    // Starts a quarter of the way in, away from the left edge. The outlier, 1700 of 2,504, lies
    // about two thirds across and so within the part looked at.
    for (int x = image.width() / 4; x < image.width(); ++x)
        tallColumns += image.pixelColor(x, y) != background;
    QCOMPARE(tallColumns, 1);
}

QTEST_MAIN(ResultsViewTest)
#include "tst_resultsview.moc"
