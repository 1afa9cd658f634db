/*
 * Drives a real MainWindow through typed paths, clicks, drops and an activated link, then checks
 * what its status bar, note label, progress bar and path field show. The small input files are
 * written once into a temporary folder that the tests share, while init() gives each data row a
 * new window and cleanup() deletes it. Runs that must finish go through runOn(), which sets the
 * path, clicks split and returns when the run has ended, so the checks after it see the final
 * state. MainWindowProbe hands out the window's inner parts.
 */
#include "filedialoganswerer.h"
#include "mainwindowprobe.h"
#include "urltaker.h"
#include "vcffixture.h"

#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Milliseconds, an upper limit only: the wait in runOn() ends as soon as the run does, so a large
// value costs time only when a run hangs.
constexpr int runTimeout = 20000;
// Names two samples, A and B, so a complete data line under it needs two genotype fields after
// FORMAT.
const QByteArray columnLine = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\n";

} // namespace

// The status bar: notes elided to their room and whole in the tooltip, a
// failure's detail gone with its failure, the last run's state gone with a
// new input, and a note when no program shows the files' folder.
class StatusBarTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noteFitsItsRoom_data();
    void noteFitsItsRoom();
    void messageDrawnOnce();
    void detailGoesWithItsFailure_data();
    void detailGoesWithItsFailure();
    void newInputForgetsLastRun_data();
    void newInputForgetsLastRun();
    void folderThatNoProgramOpens_data();
    void folderThatNoProgramOpens();
    void barFullOnlyWithIndexedFiles();

private:
    void runOn(const QString &path);
    QString writeInput(const QString &name, const QByteArray &text) const;
    QString bgzipped(const QString &path) const;

    QTemporaryDir directory;
    QString ragged;
    QString unsorted;
    // Owned by the test between init() and cleanup(). ui and note point into this window, so they
    // are valid only while it lives and are set again with each new one.
    MainWindow *window = nullptr;
    Ui::MainWindow *ui = nullptr;
    QLabel *note = nullptr;
};

void StatusBarTest::initTestCase()
{
    QVERIFY(directory.isValid());
    ragged = writeInput(QStringLiteral("ragged.vcf"),
                        "##fileformat=VCFv4.2\n" + columnLine + "20\t1\t.\tA\tG\t.\t.\t.\tGT\t0|1\n");
    // Position 14370 follows 14380, so the second data line breaks the order and is the one
    // reported, as 20:14370. The blank in the file name makes the quotes in the suggested sort
    // command matter.
    unsorted = bgzipped(writeInput(QStringLiteral("unsorted cohort.vcf"),
                                   "##fileformat=VCFv4.2\n" + columnLine
                                       + "20\t14380\t.\tA\tG\t.\t.\t.\tGT\t0|1\t1|1\n"
                                         "20\t14370\t.\tA\tG\t.\t.\t.\tGT\t0|1\t1|1\n"));
    QVERIFY(!ragged.isEmpty());
    QVERIFY(!unsorted.isEmpty());
    QVERIFY(VcfFixture(1, 5).writeTo(directory.filePath(QStringLiteral("one-sample.vcf"))));
}

// Runs before each data row. The wait for exposure matters because later checks read real widths
// and visibility, which a window not yet on screen cannot give.
void StatusBarTest::init()
{
    window = new MainWindow;
    ui = &MainWindowProbe::form(*window);
    note = MainWindowProbe::statusNote(*window)->label();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void StatusBarTest::cleanup()
{
    delete window;
    window = nullptr;
}

void StatusBarTest::noteFitsItsRoom_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("nextStep");
    QTest::addColumn<bool>("elided");

    const QString raggedNote = QStringLiteral("Note: 1 data lines do not have one field per sample; the first is line 3");
    const QString notSorted = QStringLiteral("Not indexed: positions not sorted at 20:14370");
    // The %1 stays open here; the test fills in the full input path once it has built it.
    const QString sort = QStringLiteral("To index, sort the input first: bcftools sort -Oz -o sorted.vcf.gz '%1'");
    // The first two rows share input and warning and differ in width alone, so only the room can
    // decide whether the text is elided.
    QTest::newRow("ragged, narrow window") << "ragged.vcf" << 518 << raggedNote << QString() << true;
    QTest::newRow("ragged, wide window") << "ragged.vcf" << 1600 << raggedNote << QString() << false;
    QTest::newRow("not sorted, wide window") << "unsorted cohort.vcf.gz" << 1600 << notSorted << sort << false;
}

// Shown whole where it fits, elided where not; the tooltip has it whole and
// what to do about it.
void StatusBarTest::noteFitsItsRoom()
{
    QFETCH(QString, input);
    QFETCH(int, windowWidth);
    QFETCH(QString, warning);
    QFETCH(QString, nextStep);
    QFETCH(bool, elided);

    const QString path = directory.filePath(input);
    window->resize(windowWidth, window->height());
    runOn(path);

    QCOMPARE(ui->statusLabel->text(), QStringLiteral("Done"));
    // The bar's message stays whole even in the narrow window; only the label's text is shortened.
    QCOMPARE(window->statusBar()->currentMessage(), warning);
    // The advice goes on a second line of the tooltip, and a row without a next step expects no
    // trailing line break.
    const QString toolTip = nextStep.isEmpty() ? warning : warning + QLatin1Char('\n') + nextStep.arg(path);
    QCOMPARE(note->toolTip(), toolTip);
    const QFontMetrics metrics = note->fontMetrics();
    const int room = note->contentsRect().width();
    QVERIFY(metrics.horizontalAdvance(note->text()) <= room);
    // Checks the row as well as the label: the full warning must be too wide exactly when the row
    // says so. A changed font or layout that gives the narrow window enough room fails here.
    QCOMPARE(metrics.horizontalAdvance(warning) > room, elided);
    // U+2026 is the single ellipsis character, not three dots.
    if (elided)
        QVERIFY2(note->text().contains(QChar(0x2026)), qPrintable(note->text()));
    else
        QCOMPARE(note->text(), warning);
}

// The bar's own drawing of its message adds nothing to the note's.
void StatusBarTest::messageDrawnOnce()
{
    MainWindowProbe::statusNote(*window)->showNote(QStringLiteral("Note: shown by the label alone, whatever its length"));
    QStatusBar *bar = window->statusBar();
    // Two pictures of the bar, before and after its own message is cleared, must match pixel for
    // pixel. A difference would mean the bar paints the text as well as the label.
    const QImage withMessage = bar->grab().toImage();
    bar->clearMessage();
    QCOMPARE(bar->grab().toImage(), withMessage);
    // Without this check two equally blank bars would pass.
    QVERIFY(!note->text().isEmpty());
}

void StatusBarTest::detailGoesWithItsFailure_data()
{
    QTest::addColumn<QString>("next");

    QTest::newRow("a message") << "message";
    QTest::newRow("a refused path") << "refused";
    QTest::newRow("another run") << "run";
}

void StatusBarTest::detailGoesWithItsFailure()
{
    QFETCH(QString, next);

    const QString path = directory.filePath(QStringLiteral("one-sample.vcf"));
    // A file with one sample cannot be split, so this run ends in a failure whose detail the steps
    // below have to replace.
    runOn(path);
    const QString detail = path + QStringLiteral(": the column line names 1 sample(s), not two or more");
    QCOMPARE(window->statusBar()->currentMessage(), detail);
    QCOMPARE(note->toolTip(), detail);

    if (next == QLatin1String("message")) {
        window->postStatus(QStringLiteral("Processing 2 samples"));
    } else if (next == QLatin1String("refused")) {
        // Clicked directly, because runOn() insists that a run starts and a refused path is
        // expected to start none.
        ui->vcfFileLoc->setText(QStringLiteral("cohort.txt"));
        QTest::mouseClick(ui->splitButton, Qt::LeftButton);
    } else {
        runOn(ragged);
    }
    QVERIFY(!window->statusBar()->currentMessage().contains(detail));
    // Looks for a fragment, since the label may hold an elided text in which the whole detail
    // would not be found even if it were still shown.
    QVERIFY(!note->text().contains(QStringLiteral("column line")));
    QCOMPARE(ui->statusLabel->toolTip(), QString());
}

void StatusBarTest::newInputForgetsLastRun_data()
{
    QTest::addColumn<bool>("byDialog");

    QTest::newRow("chosen in the dialog") << true;
    QTest::newRow("two files dropped") << false;
}

// The link to the last run's files and its note go; nothing starts.
void StatusBarTest::newInputForgetsLastRun()
{
    QFETCH(bool, byDialog);

    // This input leaves both things that must vanish later: a link to the folder and a note about
    // the short line.
    runOn(ragged);
    QLabel *link = MainWindowProbe::runStatus(*window)->folderLink();
    QVERIFY(link->isVisible());
    QVERIFY(!window->statusBar()->currentMessage().isEmpty());

    if (byDialog) {
        // Made before the click, so that it is in place when the file dialog opens. One sighting
        // means that exactly one dialog came up.
        FileDialogAnswerer choose(ui->statusLabel, unsorted);
        QTest::mouseClick(ui->browseButton, Qt::LeftButton);
        QCOMPARE(choose.sightings.size(), 1);
    } else {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(unsorted), QUrl::fromLocalFile(ragged)});
        // As a drag delivers them: the drop follows an accepted enter.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
    }

    // Of two dropped files the first one fills the path field, so both rows expect the same path.
    QCOMPARE(ui->vcfFileLoc->text(), unsorted);
    QVERIFY(!MainWindowProbe::splitRunning(*window));
    QVERIFY(!link->isVisible());
    QCOMPARE(window->statusBar()->currentMessage(), QString());
    QCOMPARE(note->text(), QString());
    QCOMPARE(note->toolTip(), QString());
}

void StatusBarTest::folderThatNoProgramOpens_data()
{
    QTest::addColumn<bool>("opener");

    QTest::newRow("a program opens it") << true;
    QTest::newRow("no program opens it") << false;
}

void StatusBarTest::folderThatNoProgramOpens()
{
    QFETCH(bool, opener);

    runOn(ragged);
    RunStatus *status = MainWindowProbe::runStatus(*window);
    UrlTaker taker;
    // With a handler, file links go to taker and no program is started. Without one, the
    // platform's own opener is asked and has to fail, so that row holds only where nothing opens
    // folders. The pattern matches any warning that is not empty, and the test fails if none
    // comes.
    if (opener)
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &taker, "take");
    else
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    emit status->folderLink()->linkActivated(QStringLiteral("folder"));
    // Unset before the first check: a failed check returns at once and would leave the handler
    // registered for a taker that no longer exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QCOMPARE(taker.taken, opener ? QList<QUrl>{QUrl::fromLocalFile(status->folder())} : QList<QUrl>());
    // Told whole, with the folder to open by hand.
    auto *box = window->findChild<QMessageBox *>(QStringLiteral("folderNotOpened"));
    // The box must exist exactly when no program took the folder; the row with an opener ends
    // here.
    QCOMPARE(box != nullptr, !opener);
    if (!box)
        return;
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->text(), QStringLiteral("No file manager could open the sample folder."));
    QCOMPARE(box->informativeText(), QStringLiteral("Open it yourself: ") + QDir::toNativeSeparators(status->folder()));
    QVERIFY(box->informativeText().contains(QStringLiteral("ragged.vcf_samples")));
    box->close();
}

// The bar rises and shows 100 % only once every file has its index.
void StatusBarTest::barFullOnlyWithIndexedFiles()
{
    const VcfFixture fixture(3, 30000);
    const QString plain = directory.filePath(QStringLiteral("indexed.vcf"));
    QVERIFY(fixture.writeTo(plain));
    const QString input = bgzipped(plain);
    QVERIFY(!input.isEmpty());
    const QDir samples(input + QStringLiteral("_samples"));
    QList<int> shown;
    // Stays -1 if the bar never reaches 100, which the last check then reports.
    int indexesAtFull = -1;
    QProgressBar *bar = MainWindowProbe::runStatus(*window)->progressBar();
    // The index files are counted at the moment the bar reaches 100. Counting after the run would
    // prove nothing about the order, as the indexes would be there by then anyway.
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
        shown.append(value);
        if (value == 100)
            indexesAtFull = int(samples.entryList({QStringLiteral("*.tbi")}, QDir::Files).size());
    });
    runOn(input);

    QCOMPARE(ui->statusLabel->text(), QStringLiteral("Done"));
    QVERIFY(!shown.isEmpty());
    // valueChanged comes only with a new value, so one that is not larger than the last means the
    // bar fell back.
    for (qsizetype i = 1; i < shown.size(); ++i)
        QVERIFY2(shown.at(i) > shown.at(i - 1), qPrintable(QStringLiteral("at %1").arg(i)));
    QCOMPARE(shown.last(), 100);
    QCOMPARE(indexesAtFull, fixture.sampleCount());
}

// Runs the window on path and waits for the end, whether it succeeds or fails. A failed check in
// here leaves only this helper; the calling test goes on to its own checks.
void StatusBarTest::runOn(const QString &path)
{
    ui->vcfFileLoc->setText(path);
    QTest::mouseClick(ui->splitButton, Qt::LeftButton);
    // Without this, a click that started nothing would pass the wait below at once.
    QVERIFY(MainWindowProbe::splitRunning(*window));
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(*window), runTimeout);
}

// Gives the path only when the file opened and took every byte, otherwise an empty string, which
// initTestCase() checks for.
QString StatusBarTest::writeInput(const QString &name, const QByteArray &text) const
{
    const QString path = directory.filePath(name);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() ? path : QString();
}

// Keeps the plain file, as bgzip -k does.
QString StatusBarTest::bgzipped(const QString &path) const
{
    // The arguments go as a list without a shell, so a path with blanks needs no quotes. An empty
    // result means that bgzip did not start, did not finish in time or returned an error.
    QProcess bgzip;
    bgzip.start(QStringLiteral(BGZIP), {QStringLiteral("-k"), path});
    return bgzip.waitForFinished() && bgzip.exitCode() == 0 ? path + QStringLiteral(".gz") : QString();
}

QTEST_MAIN(StatusBarTest)
#include "tst_statusbar.moc"
