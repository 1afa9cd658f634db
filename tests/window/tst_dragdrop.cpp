/*
 * Sends made-up drag and drop events to a real MainWindow and checks the answer to the drag, the
 * path and status shown after the drop, and whether a split run starts. Each test function and
 * data row gets a fresh window, prefilled with a known path and message that a refused drop must
 * leave in place. The input files lie in one temporary directory, filled once and shared, and runs
 * write their sample directories beside them.
 */
#include "fifofeeder.h"
#include "mainwindowprobe.h"
#include "vcffixture.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

const QString earlierPath = QStringLiteral("earlier.vcf");
const QString earlierMessage = QStringLiteral("An earlier message");
constexpr int runTimeout = 20000;

struct DragResult
{
    bool accepted;
    Qt::DropAction action;
};

// Delivers a drag entering the window as Qt would: unaccepted, carrying a
// drop action of its own.
DragResult dragEnter(MainWindow &window, const QMimeData &data)
{
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // A handler that called acceptProposedAction() would replace this with the proposed action, so
    // keeping a different one set shows that the window only accepts.
    event.setDropAction(Qt::MoveAction);
    event.ignore();
    // sendEvent() runs the handler before it returns, so the event may live on the stack and be
    // read straight afterwards.
    QCoreApplication::sendEvent(&window, &event);
    return {event.isAccepted(), event.dropAction()};
}

void drop(MainWindow &window, const QMimeData &data)
{
    QDropEvent event(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

} // namespace

// Files dragged onto the window: which drags are taken, what a drop puts in
// the path field and when it starts a run.
class DragDropTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dragAndDrop_data();
    void dragAndDrop();
    void duringRun();
    void droppedCompressedCohortGivesIndexedFiles();

private:
    // The file need not exist; the row for a missing file relies on that.
    QUrl fileUrl(const QString &name) const;

    QTemporaryDir directory;
    // Owned. Deleted by cleanup(), or earlier by a test that then sets it to null.
    MainWindow *window = nullptr;
    // Points into the window and is valid only as long as the window lives.
    Ui::MainWindow *ui = nullptr;
};

void DragDropTest::initTestCase()
{
    QVERIFY(directory.isValid());
    // One cohort is written under all these names, so the rows differ by file name and not by
    // samples or variants.
    const VcfFixture fixture(2, 20);
    for (const char *name : {"single.vcf", "among.vcf", "UPPER.VCF", "first.vcf", "second.vcf", "cohort.Vcf",
                             "single.vcf.bgz", "cohort.VCF.gz", "single.bcf", "cohort.Bcf"})
        QVERIFY(fixture.writeTo(directory.filePath(QLatin1String(name))));
    QFile notes(directory.filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
}

void DragDropTest::init()
{
    window = new MainWindow;
    ui = &MainWindowProbe::form(*window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ui->vcfFileLoc->setText(earlierPath);
    window->postStatus(earlierMessage);
}

void DragDropTest::cleanup()
{
    // Deleting null does nothing, which duringRun() needs because it destroys the window itself.
    delete window;
    window = nullptr;
}

QUrl DragDropTest::fileUrl(const QString &name) const
{
    return QUrl::fromLocalFile(directory.filePath(name));
}

void DragDropTest::dragAndDrop_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("status");

    const QString dir = directory.path() + QLatin1Char('/');
    // The empty status is what a started run shows before control returns to the event loop; the
    // earlier message is gone by then.
    QTest::newRow("one .vcf") << QList<QUrl>{fileUrl("single.vcf")} << true << dir + "single.vcf" << true
                              << QString();
    QTest::newRow("upper-case .VCF") << QList<QUrl>{fileUrl("UPPER.VCF")} << true << dir + "UPPER.VCF" << true
                                     << QString();
    QTest::newRow("one .vcf.bgz") << QList<QUrl>{fileUrl("single.vcf.bgz")} << true << dir + "single.vcf.bgz"
                                  << true << QString();
    QTest::newRow("one .bcf") << QList<QUrl>{fileUrl("single.bcf")} << true << dir + "single.bcf" << true
                              << QString();
    // Compare with UPPER.VCF, which is taken: an ending in mixed case is refused, so the match is
    // neither exact nor fully case-insensitive.
    QTest::newRow("mixed-case .Bcf") << QList<QUrl>{fileUrl("cohort.Bcf")} << false << earlierPath << false
                                     << earlierMessage;
    QTest::newRow("mixed-case .VCF.gz") << QList<QUrl>{fileUrl("cohort.VCF.gz")} << false << earlierPath << false
                                        << earlierMessage;
    QTest::newRow(".txt only") << QList<QUrl>{fileUrl("notes.txt")} << false << earlierPath << false
                               << earlierMessage;
    QTest::newRow("mixed-case .Vcf") << QList<QUrl>{fileUrl("cohort.Vcf")} << false << earlierPath << false
                                     << earlierMessage;
    // The unsuitable file comes first and is passed over; it neither spoils the drop nor counts as
    // a second candidate.
    QTest::newRow(".txt and .vcf") << QList<QUrl>{fileUrl("notes.txt"), fileUrl("among.vcf")} << true
                                   << dir + "among.vcf" << true << QString();
    QTest::newRow("web URL ending in .vcf") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/cohort.vcf"))}
                                            << false << earlierPath << false << earlierMessage;
    // Two candidates: the first is shown, nothing starts, the status stays.
    QTest::newRow("two .vcf files") << QList<QUrl>{fileUrl("first.vcf"), fileUrl("second.vcf")} << true
                                    << dir + "first.vcf" << false << earlierMessage;
    // The drag is judged by name alone, so it is taken and the field filled; the missing file
    // shows only when the run should start.
    QTest::newRow("missing .vcf") << QList<QUrl>{fileUrl("missing.vcf")} << true << dir + "missing.vcf" << false
                                  << QStringLiteral("File not found");
}

void DragDropTest::dragAndDrop()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, accepted);
    QFETCH(QString, field);
    QFETCH(bool, runs);
    QFETCH(QString, status);

    QMimeData data;
    data.setUrls(urls);
    const DragResult drag = dragEnter(*window, data);
    QCOMPARE(drag.accepted, accepted);
    // accept() keeps the action the drag carries.
    QCOMPARE(drag.action, Qt::MoveAction);

    // Sent whatever the drag's answer was, so the refusal rows also show that field and status
    // survive a drop.
    drop(*window, data);
    QCOMPARE(ui->vcfFileLoc->text(), field);
    // With the cursor at the end, a narrow field shows the file name and not the start of a long
    // path.
    if (field != earlierPath)
        QCOMPARE(ui->vcfFileLoc->cursorPosition(), field.size());
    // Nothing since the drop has returned to the event loop, so messages queued for the window
    // cannot have changed these values yet.
    QCOMPARE(MainWindowProbe::splitRunning(*window), runs);
    QCOMPARE(ui->statusLabel->text(), status);
    QCOMPARE(ui->splitButton->isEnabled(), !runs);
    if (!runs) {
        QVERIFY(!MainWindowProbe::thread(*window));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(*window), runTimeout);
    QCOMPARE(ui->statusLabel->text(), QStringLiteral("Done"));
    // The suffix follows the whole file name: single.vcf gives single.vcf_samples.
    QVERIFY(QFileInfo(field + QStringLiteral("_samples")).isDir());
}

// While a run reads a pipe that never ends, drags are refused and drops
// change nothing.
void DragDropTest::duringRun()
{
    const QString pipe = directory.filePath(QStringLiteral("endless.vcf"));
    FifoFeeder feeder(pipe, VcfFixture(2, 0), 10);
    QVERIFY(feeder.start());
    ui->vcfFileLoc->setText(pipe);
    QTest::mouseClick(ui->splitButton, Qt::LeftButton);
    // The count of 2 has to come from the header, so by now the run is reading the pipe.
    QTRY_COMPARE(ui->statusLabel->text(), QStringLiteral("Processing 2 samples"));
    QThread *const runThread = MainWindowProbe::thread(*window);

    QMimeData data;
    // An idle window takes this file, so only the run can be the reason for refusing it.
    data.setUrls({fileUrl("single.vcf")});
    QVERIFY(!dragEnter(*window, data).accepted);
    drop(*window, data);

    QCOMPARE(ui->vcfFileLoc->text(), pipe);
    QCOMPARE(ui->statusLabel->text(), QStringLiteral("Processing 2 samples"));
    QCOMPARE(MainWindowProbe::thread(*window), runThread);
    QVERIFY(!ui->splitButton->isEnabled());

    // The window stops the endless run before the feeder goes.
    delete window;
    // Keeps cleanup() from deleting the window a second time.
    window = nullptr;
    QTRY_VERIFY(feeder.readerClosed());
}

// A bgzipped cohort, as users hold them: the files come out compressed, each
// with an index that answers region queries as filtering the cohort would.
void DragDropTest::droppedCompressedCohortGivesIndexedFiles()
{
    // 3000 lines cover positions 1000 to 3999, so the region queried below leaves out lines on
    // both sides.
    const VcfFixture fixture(4, 3000);
    const QString plain = directory.filePath(QStringLiteral("cohort.vcf"));
    QVERIFY(fixture.writeTo(plain));
    const QString cohort = plain + QStringLiteral(".gz");
    QProcess bgzip;
    bgzip.setStandardOutputFile(cohort);
    bgzip.start(QStringLiteral(BGZIP), {QStringLiteral("-c"), plain});
    QVERIFY(bgzip.waitForFinished(60000) && bgzip.exitCode() == 0);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(cohort)});
    QVERIFY(dragEnter(*window, data).accepted);
    drop(*window, data);
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(*window), runTimeout);

    QCOMPARE(ui->statusLabel->text(), QStringLiteral("Done"));
    const QDir samples(cohort + QStringLiteral("_samples"));
    // A data file and an index for each sample: 4 samples give 8 files, and a leftover file would
    // break the count.
    QCOMPARE(samples.entryList(QDir::Files).size(), 2 * fixture.sampleCount());
    for (int sample = 0; sample < fixture.sampleCount(); ++sample) {
        const QString file = samples.filePath(fixture.sampleName(sample) + QStringLiteral(".vcf.gz"));
        QVERIFY(QFileInfo::exists(file + QStringLiteral(".tbi")));
        // POS is 1000 + the line's index: lines 500 to 1700.
        QByteArray expected;
        for (int index = 500; index <= 1700; ++index)
            expected += fixture.expectedDataLine(index, sample);
        QProcess tabix;
        // Both ends of a tabix region are included, so 1500-2700 gives 1201 lines, and without -h
        // no header comes before them.
        tabix.start(QStringLiteral(TABIX), {file, QStringLiteral("20:1500-2700")});
        QVERIFY(tabix.waitForFinished(60000));
        QCOMPARE(tabix.readAllStandardOutput(), expected);
    }
}

QTEST_MAIN(DragDropTest)
#include "tst_dragdrop.moc"
