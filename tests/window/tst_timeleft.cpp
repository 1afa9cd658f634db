#include "timeleft.h"

#include <QTest>

// The time left, at the pace since the first share was told: the time
// spent before it (the files created) is not charged to the lines left.
class TimeLeftTest : public QObject
{
    Q_OBJECT

private slots:
    void estimate_data();
    void estimate();
};

void TimeLeftTest::estimate_data()
{
    QTest::addColumn<QList<qint64>>("reports");  // elapsed, done, ... in turn
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<qint64>("seconds");

    QTest::newRow("nothing told") << QList<qint64>{} << qint64(100) << qint64(-1) << qint64(-1);
    QTest::newRow("one share told") << QList<qint64>{3000, 10} << qint64(100) << qint64(-1) << qint64(-1);
    // 3 s of file creation before the first share, then 10 % a second.
    QTest::newRow("start-up not charged") << QList<qint64>{3000, 10, 5000, 30} << qint64(100) << qint64(7000)
                                          << qint64(7);
    QTest::newRow("under a second of pace: not shown")
        << QList<qint64>{3000, 10, 3900, 19} << qint64(100) << qint64(8100) << qint64(-1);
    QTest::newRow("rounded up") << QList<qint64>{0, 10, 1000, 20} << qint64(25) << qint64(500) << qint64(1);
    QTest::newRow("done") << QList<qint64>{0, 10, 2000, 100} << qint64(100) << qint64(0) << qint64(0);
}

void TimeLeftTest::estimate()
{
    QFETCH(QList<qint64>, reports);
    QFETCH(qint64, total);
    QFETCH(qint64, milliseconds);
    QFETCH(qint64, seconds);

    TimeLeft timeLeft;
    for (qsizetype at = 0; at + 1 < reports.size(); at += 2)
        timeLeft.progressed(reports[at], reports[at + 1], total);
    QCOMPARE(timeLeft.millisecondsLeft(), milliseconds);
    QCOMPARE(timeLeft.secondsLeft(), seconds);
}

QTEST_MAIN(TimeLeftTest)
#include "tst_timeleft.moc"
