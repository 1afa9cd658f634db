// The window's Worker on a thread of its own, reading a pipe: a stop, or an
// input it needs no more of, ends the wait for the next line, and a stop the
// window does not report (it is closing) ends as done, told in the folder.

#include "splittesting.h"
#include "workerthread.h"
#include "worker.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestWorkerStops : public QObject
{
    Q_OBJECT

private slots:
    void endsWaitOnCompressedPipe_data();
    void endsWaitOnCompressedPipe();
    void stopsDuringDataLines();
};

void TestWorkerStops::endsWaitOnCompressedPipe_data()
{
    QTest::addColumn<QByteArray>("vcf");
    QTest::addColumn<QString>("stopAfter");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("dataLines");

    QTest::newRow("stopped while the next line is awaited")
        << makeVcf({"A", "B"}, 5001) << "Finished with 5000 lines for 2 samples"
        << QStringList({"Processing 2 samples", "Finished with 5000 lines for 2 samples", "Done"}) << 5000;
    QTest::newRow("one sample: the input is dropped while more is awaited")
        << makeVcf({"A"}, 10) << QString() << QStringList({"Multi-sample VCF not found"}) << -1;
}

// All but the last line is sent, decompressible, and the pipe stays open: the
// worker must still finish, by a stop or because it needs no more.
void TestWorkerStops::endsWaitOnCompressedPipe()
{
    QFETCH(QByteArray, vcf);
    QFETCH(QString, stopAfter);
    QFETCH(QStringList, expected);
    QFETCH(int, dataLines);

    QTemporaryDir dir;
    const QString fifo = dir.filePath("in.vcf.gz");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const qsizetype lastLine = vcf.lastIndexOf('\n', vcf.size() - 2) + 1;
    const QByteArray sent = gzipParts({vcf.left(lastLine), vcf.mid(lastLine)}).first();

    WorkerThread run(fifo);
    run.worker().setRequest(plainOutput());
    run.start();

    QFile pipe(fifo);
    QVERIFY(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(pipe.write(sent), sent.size());
    if (!stopAfter.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(run.messages.contains(stopAfter), 20000);
        run.worker().requestStop();
    }
    QTRY_VERIFY_WITH_TIMEOUT(run.finished, 20000);
    pipe.close();
    QVERIFY(run.waitForFinished(20000));

    QCOMPARE(run.messages, expected);
    FileContents files = readDirectory(dir.filePath("in.vcf.gz_samples"));
    // A stopped run's folder says so, though the window told it as done.
    if (!stopAfter.isEmpty())
        QCOMPARE(stopNoteLine(files.take("STOPPED.txt")),
                 QStringLiteral("Stopped: the files hold the first %1 data lines").arg(dataLines));
    QCOMPARE(files.size(), dataLines < 0 ? 0 : 2);
    for (const QByteArray &content : files) {
        QCOMPARE(content.count('\n'), 3 + dataLines);
        QVERIFY(content.endsWith('\n'));
    }
}


// A worker reading a pipe is told to stop while it waits for the next line:
// it reads no further line and closes its files complete.
void TestWorkerStops::stopsDuringDataLines()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("in.vcf");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray input = makeVcf({"A", "B"}, 5001);
    const qsizetype lastLine = input.lastIndexOf('\n', input.size() - 2) + 1;

    WorkerThread run(fifo);
    run.start();

    QFile pipe(fifo);
    QVERIFY(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(pipe.write(input.left(lastLine)), lastLine);
    // Sent before the 5000th line is taken: the stop lands while the worker waits for line 5001.
    QTRY_VERIFY_WITH_TIMEOUT(run.messages.contains("Finished with 5000 lines for 2 samples"), 20000);
    run.worker().requestStop();
    QCOMPARE(pipe.write(input.mid(lastLine)), input.size() - lastLine);
    pipe.close();

    QVERIFY(run.waitForFinished(20000));
    QCOMPARE(run.messages, QStringList({"Processing 2 samples", "Finished with 5000 lines for 2 samples", "Done"}));
    FileContents files = readDirectory(dir.filePath("in.vcf_samples"));
    // Told as done, as by a window closing, the stop is in the folder.
    QCOMPARE(stopNoteLine(files.take("STOPPED.txt")), "Stopped: the files hold the first 5000 data lines");
    QCOMPARE(files.keys(), QByteArrayList({"A.vcf", "B.vcf"}));
    for (const QByteArray &content : files) {
        QCOMPARE(content.count('\n'), 3 + 5000);
        QVERIFY(content.endsWith('\n'));
    }
}

QTEST_GUILESS_MAIN(TestWorkerStops)
#include "tst_workerstops.moc"
