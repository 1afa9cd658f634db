#include "fifofeeder.h"
#include "mainwindowprobe.h"
#include "splittesting.h"
#include "vcffixture.h"

#include "worker.h"

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int linesAtOnce = 6000;
// A run that has reported progress has read this many lines, which sets the lower bound for what
// must be in the files.
constexpr int progressLines = 5000;

// Descriptors of this process that point into the directory.
QStringList openFilesIn(const QString &directory)
{
    QStringList open;
    // Each entry is a link from a descriptor to what it has open. QDir::System keeps links whose
    // target is no ordinary file.
    QDirIterator descriptors(QStringLiteral("/proc/self/fd"), QDir::Files | QDir::System);
    while (descriptors.hasNext()) {
        const QString target = QFileInfo(descriptors.next()).symLinkTarget();
        // The added slash keeps a directory whose name merely begins the same way from matching.
        if (target.startsWith(directory + QLatin1Char('/')))
            open.append(target);
    }
    return open;
}

} // namespace

// Destroying the window during a run stops the worker, waits for its thread
// and leaves every sample file flushed, closed and made of whole lines.
class MainWindowShutdownTest : public QObject
{
    Q_OBJECT

private slots:
    void destroyedDuringRun_data();
    void destroyedDuringRun();
    void destroyedWhileInputStalls_data();
    void destroyedWhileInputStalls();
};

void MainWindowShutdownTest::destroyedDuringRun_data()
{
    QTest::addColumn<int>("samples");

    QTest::newRow("3 samples") << 3;
    QTest::newRow("50 samples") << 50;
}

void MainWindowShutdownTest::destroyedDuringRun()
{
    QFETCH(int, samples);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const VcfFixture fixture(samples, 0);
    const QString pipe = directory.filePath(QStringLiteral("cohort.vcf"));
    // Feeds forever, half a line at a time, until the reader lets go.
    FifoFeeder feeder(pipe, fixture, linesAtOnce);
    QVERIFY(feeder.start());

    auto *window = new MainWindow;
    Ui::MainWindow &ui = MainWindowProbe::form(*window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ui.vcfFileLoc->setText(pipe);
    QTest::mouseClick(ui.splitButton, Qt::LeftButton);
    // The run is in its data lines, with thousands of them buffered.
    QTRY_VERIFY_WITH_TIMEOUT(ui.statusLabel->text().startsWith(QStringLiteral("Finished with")), 20000);

    QThread *thread = MainWindowProbe::thread(*window);
    Worker *worker = MainWindowProbe::worker(*window);
    QVERIFY(thread->isRunning());
    QSignalSpy threadFinished(thread, &QThread::finished);
    QStringList deleted;
    connect(thread, &QObject::destroyed, this, [&deleted] { deleted.append(QStringLiteral("thread")); });
    connect(worker, &QObject::destroyed, this, [&deleted] { deleted.append(QStringLiteral("worker")); });

    delete window;

    QCOMPARE(threadFinished.size(), 1);
    QCOMPARE(deleted, (QStringList{QStringLiteral("thread"), QStringLiteral("worker")}));
    QTRY_VERIFY(feeder.readerClosed());

    const QString sampleDirectory = pipe + QStringLiteral("_samples");
    QCOMPARE(openFilesIn(sampleDirectory), QStringList());
    QList<int> dataLines;
    for (int sample = 0; sample < samples; ++sample) {
        QFile file(QDir(sampleDirectory).filePath(fixture.sampleName(sample) + QStringLiteral(".vcf")));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QByteArray text = file.readAll();
        const QByteArray head = fixture.expectedHead(sample);
        QVERIFY(text.startsWith(head));
        QVERIFY(text.endsWith('\n'));
        const QList<QByteArray> lines = text.mid(head.size()).chopped(1).split('\n');
        for (int index = 0; index < lines.size(); ++index)
            QCOMPARE(lines.at(index) + '\n', fixture.expectedDataLine(index, sample));
        dataLines.append(int(lines.size()));
    }
    // Every line before the progress message was written out; all samples
    // stopped after the same line.
    QVERIFY2(dataLines.first() >= progressLines - 1, qPrintable(QString::number(dataLines.first())));
    QCOMPARE(dataLines, QList<int>(samples, dataLines.first()));
    // The window that was closed told no one; its folder tells the stop.
    QFile note(QDir(sampleDirectory).filePath(QStringLiteral("STOPPED.txt")));
    QVERIFY(note.open(QIODevice::ReadOnly));
    QCOMPARE(stopNoteLine(note.readAll()),
             QStringLiteral("Stopped: the files hold the first %1 data lines").arg(dataLines.first()));
    QCOMPARE(QDir(sampleDirectory).entryList(QDir::Files).size(), samples + 1);
}

void MainWindowShutdownTest::destroyedWhileInputStalls_data()
{
    QTest::addColumn<bool>("writerConnected");

    QTest::newRow("no writer yet") << false;
    QTest::newRow("writer sends nothing") << true;
}

// A run waiting for a pipe, in open() or in read(), still lets the window go.
void MainWindowShutdownTest::destroyedWhileInputStalls()
{
    QFETCH(bool, writerConnected);

    QTemporaryDir directory;
    const QString pipe = directory.filePath(QStringLiteral("cohort.vcf"));
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    auto *window = new MainWindow;
    Ui::MainWindow &ui = MainWindowProbe::form(*window);
    ui.vcfFileLoc->setText(pipe);
    QTest::mouseClick(ui.splitButton, Qt::LeftButton);
    QThread *thread = MainWindowProbe::thread(*window);
    QVERIFY(thread->isRunning());
    int writer = -1;
    // A non-blocking open for writing fails until a reader has the pipe open, so success also
    // shows that the run has got that far.
    if (writerConnected)
        QTRY_VERIFY((writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK)) >= 0);
    QSignalSpy threadFinished(thread, &QThread::finished);

    delete window;

    QCOMPARE(threadFinished.size(), 1);
    // Closing it before the deletion would give the run an end of file and so end the stall under
    // test.
    if (writer >= 0)
        ::close(writer);
    // Only the pipe remains: without a header there are no samples, and no sample directory was
    // made. QDir::System is needed to list a pipe.
    QCOMPARE(QDir(directory.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("cohort.vcf")});
}

QTEST_MAIN(MainWindowShutdownTest)
#include "tst_mainwindowshutdown.moc"
