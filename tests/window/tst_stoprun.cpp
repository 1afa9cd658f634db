/*
 * Runs the main window's split on a generated VCF that is fed through a pipe, stops it while it is
 * going, and checks the result. The status text names a number of data lines; that number is
 * parsed and used to build the exact bytes expected in each sample's file. A second test presses
 * Esc with no run going and checks that the window stays as it was.
 */
#include "fifofeeder.h"
#include "mainwindowprobe.h"
#include "vcffixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int linesAtOnce = 6000;
constexpr int runTimeout = 20000;

} // namespace

// Stop, by the status bar's button or by Esc: the run ends telling where it
// left the files, and the files hold just that.
class StopRunTest : public QObject
{
    Q_OBJECT

private slots:
    void stopTellsWhatFilesHold_data();
    void stopTellsWhatFilesHold();
    void escapeWithoutRunDoesNothing();
};

void StopRunTest::stopTellsWhatFilesHold_data()
{
    QTest::addColumn<bool>("byKey");

    QTest::newRow("Stop button") << false;
    QTest::newRow("Esc key") << true;
}

void StopRunTest::stopTellsWhatFilesHold()
{
    QFETCH(bool, byKey);

    // Locals are destroyed in reverse order: the window first, then the feeder, and the directory
    // holding the pipe last.
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // Expected lines are built by index below, so the comparison doesn't use the fixture's own
    // line count of 0.
    const VcfFixture fixture(3, 0);
    const QString pipe = directory.filePath(QStringLiteral("cohort.vcf"));
    // Feeds until the reader lets go, so the run is still going when stopped.
    FifoFeeder feeder(pipe, fixture, linesAtOnce);
    QVERIFY(feeder.start());
    MainWindow window;
    Ui::MainWindow &ui = MainWindowProbe::form(window);
    QToolButton *stop = MainWindowProbe::runStatus(window)->stopButton();
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(!stop->isVisible());
    ui.vcfFileLoc->setText(pipe);
    QTest::mouseClick(ui.splitButton, Qt::LeftButton);
    QVERIFY(stop->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(ui.statusLabel->text().startsWith(QStringLiteral("Finished with")), runTimeout);

    if (byKey)
        QTest::keyClick(&window, Qt::Key_Escape);
    else
        QTest::mouseClick(stop, Qt::LeftButton);
    // Checked before waiting: the button must be disabled at once, though the run may still be
    // ending.
    QVERIFY(!stop->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(window), runTimeout);

    const QString told = ui.statusLabel->text();
    const QRegularExpressionMatch held =
        QRegularExpression(QStringLiteral("^Stopped: the files hold the first (\\d+) data lines$")).match(told);
    QVERIFY2(held.hasMatch(), qPrintable(told));
    QCOMPARE(window.statusBar()->currentMessage(), told);
    QVERIFY(!stop->isVisible());
    const int lines = held.captured(1).toInt();
    // A count of 6000 passes and 5999 fails; toInt gives 0 for a number too large for int, which
    // fails here too.
    QVERIFY2(lines >= linesAtOnce, qPrintable(told));
    const QDir samples(pipe + QStringLiteral("_samples"));
    // The files are cohort.vcf_samples/S1.vcf to S3.vcf.
    for (int sample = 0; sample < fixture.sampleCount(); ++sample) {
        QFile file(samples.filePath(fixture.sampleName(sample) + QStringLiteral(".vcf")));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QByteArray expected = fixture.expectedHead(sample);
        // With N lines reported, indexes 0 to N-1 are expected, so a cut-off last line or one line
        // too many fails the comparison.
        for (int index = 0; index < lines; ++index)
            expected += fixture.expectedDataLine(index, sample);
        QCOMPARE(file.readAll(), expected);
    }
}

// Outside a run Esc changes nothing.
void StopRunTest::escapeWithoutRunDoesNothing()
{
    MainWindow window;
    Ui::MainWindow &ui = MainWindowProbe::form(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.postStatus(QStringLiteral("Done"));
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(ui.statusLabel->text(), QStringLiteral("Done"));
    QVERIFY(ui.splitButton->isEnabled());
    QVERIFY(window.isVisible());
}

QTEST_MAIN(StopRunTest)
#include "tst_stoprun.moc"
