/*
 * Drives the main window through its choices dialog and checks what follows: the summary in the
 * status bar, the files a run writes and the reasons shown when something is not read or not
 * taken. Before each case a fixture VCF is written and its path put into a new window. A typical
 * test then opens the dialog, sets its widgets, accepts it and runs the split, and compares the
 * files byte for byte with what the fixture expects. The member holding the input path also
 * decides which sample folder is looked at, so a test that sends output elsewhere changes it
 * before the run. Accepted choices persist in the application settings, which are therefore
 * cleared before each window is built. The last test feeds the status object directly and needs no
 * run.
 */
#include "choicesbar.h"
#include "choicesdialog.h"
#include "choicesopener.h"
#include "fifofeeder.h"
#include "mainwindowprobe.h"
#include "splittesting.h"
#include "urltaker.h"
#include "vcffixture.h"
#include "writtenfilesdialog.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// In milliseconds; the limit for opening the choices dialog as well as for waiting on a run.
constexpr int runTimeout = 20000;
// Twelve samples give the names S1 to S12, so the filter text "s1" matches four of them: S1, S10,
// S11 and S12. The "of 12" summaries below depend on this number too.
constexpr int sampleCount = 12;
// The data lines stand at positions 1000 to 1039, one apart, so index = position - 1000. The
// regions in the test rows are chosen to fall inside that span.
constexpr int lineCount = 40;

// Answers the next file dialog with path, typed as a user would; the
// choices dialog under it stays open.
void answerFileDialog(const QString &path)
{
    // Returns at once; the answer comes later, from the event loop that runs while the file dialog
    // is open. It must therefore be called before the click or trigger that opens the dialog. The
    // timer has no parent and deletes itself after answering, so one call serves one dialog.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The cast gives null while no modal widget, or one of another kind, is active; the next
        // tick, 10 ms later, looks again.
        if (!dialog || !dialog->isVisible())
            return;
        // fileNameEdit is the name field inside Qt's own file dialog; a native platform dialog has
        // no such child widget.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        // QFileDialog::accept() is protected, but as a slot it can be called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
        poll->deleteLater();
    });
    poll->start(10);
}

// Gives an empty array when bgzip does not start, does not end in time or reports an error. The
// expected content has at least a VCF head, so such a failure shows up as a mismatch in the
// caller.
QByteArray bgzipDecompressed(const QString &path)
{
    QProcess bgzip;
    bgzip.start(QStringLiteral(BGZIP), {QStringLiteral("-dc"), path});
    return bgzip.waitForFinished() && bgzip.exitCode() == 0 ? bgzip.readAllStandardOutput() : QByteArray();
}

} // namespace

// The choices for the next run, as the user makes them in their dialog, and
// the files the run then writes; what a run wrote, file by file.
class RunChoicesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around each test function and
    // each of its data rows, so rows do not share a window or files.
    void initTestCase();
    void init();
    void cleanup();

    void choicesShapeTheRun_data();
    void choicesShapeTheRun();
    void choicesRememberedUntilDefaults();
    void regionsRefusedWithReason_data();
    void regionsRefusedWithReason();
    void namesNotReadToldWhy_data();
    void namesNotReadToldWhy();
    void stopKeepsChosenSamples();
    void writtenFilesShown();

private:
    ChoicesDialog *openChoices();
    void accept(ChoicesDialog *dialog);
    QStringList split();
    // Worked out from input at each call, so a test that redirects its output only has to reassign
    // input.
    QString sampleFolder() const { return input + QStringLiteral("_samples"); }

    QTemporaryDir directory;
    const VcfFixture fixture{sampleCount, lineCount};
    QString input;
    MainWindow *window = nullptr;
    // Points into window and has to be fetched again whenever window is replaced.
    Ui::MainWindow *ui = nullptr;
};

void RunChoicesTest::initTestCase()
{
    // Moves the QStandardPaths locations to their test variants for this process, before any
    // window is created.
    QStandardPaths::setTestModeEnabled(true);
}

// Each case starts with no choices remembered and a fresh input.
void RunChoicesTest::init()
{
    // Has to come before the window is built: a new window shows remembered choices from the
    // start, as choicesRememberedUntilDefaults() checks.
    QSettings(QStringLiteral("Tolvane"), QStringLiteral("Ostrel")).clear();
    QVERIFY(directory.isValid());
    // Set anew each time because some tests point input at another place.
    input = directory.filePath(QStringLiteral("cohort.vcf"));
    QVERIFY(fixture.writeTo(input));
    window = new MainWindow;
    ui = &MainWindowProbe::form(*window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ui->vcfFileLoc->setText(input);
}

void RunChoicesTest::cleanup()
{
    delete window;
    window = nullptr;
    // This removes the folder itself along with its content. QTemporaryDir creates its folder only
    // on construction, so the same path is made again for the next case.
    QVERIFY(QDir(directory.path()).removeRecursively());
    QVERIFY(QDir().mkpath(directory.path()));
}

ChoicesDialog *RunChoicesTest::openChoices()
{
    // Callers check the result for null before they use it.
    return openChoicesDialog(*window, runTimeout);
}

void RunChoicesTest::accept(ChoicesDialog *dialog)
{
    QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    // A click on a disabled button does nothing, so choices the dialog refuses are caught here and
    // not as a puzzling result of the run.
    QVERIFY(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
}

// Runs and returns the files the sample folder holds.
QStringList RunChoicesTest::split()
{
    QTest::mouseClick(ui->splitButton, Qt::LeftButton);
    // On a timeout the list holds this text in place of file names, so the caller's comparison
    // fails and prints the cause.
    if (!QTest::qWaitFor([this] { return !MainWindowProbe::splitRunning(*window); }, runTimeout))
        return {QStringLiteral("the run did not end")};
    return QDir(sampleFolder()).entryList(QDir::Files, QDir::Name);
}

void RunChoicesTest::choicesShapeTheRun_data()
{
    // An empty kind leaves the format box alone, and the files are then expected as plain .vcf
    // like the input. Empty regions mean all lines. The summary is only the start of the expected
    // tooltip, which lets the "other folder" row give "in " without knowing the temporary path.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("altOnly");
    QTest::addColumn<QString>("regions");
    QTest::addColumn<bool>("otherFolder");
    QTest::addColumn<QString>("summary");

    QStringList all;
    for (int sample = 0; sample < sampleCount; ++sample)
        all.append(fixture.sampleName(sample));
    const QString plain = QStringLiteral("plain");
    QTest::newRow("filter, none, all shown") << "filter" << QStringList{"S1", "S10", "S11", "S12"} << QString()
                                             << false << QString() << false << "4 of 12 samples";
    QTest::newRow("pasted list") << "paste" << QStringList{"S3", "S5", "S7"} << QString() << false << QString()
                                 << false << "3 of 12 samples";
    QTest::newRow("samples file") << "samplesFile" << QStringList{"S2", "S4"} << QString() << false << QString()
                                  << false << "samples from chosen.txt";
    QTest::newRow("other folder") << "all" << all << QString() << false << QString() << true << "in ";
    QTest::newRow("compressed") << "all" << all << "compressed" << false << QString() << false << "compressed";
    QTest::newRow("plain, as the input") << "all" << all << plain << false << QString() << false << plain;
    QTest::newRow("ALT-only") << "all" << all << QString() << true << QString() << false << "ALT-only";
    QTest::newRow("regions") << "all" << all << QString() << false << "20:1005-1009" << false
                             << "region 20:1005-1009";
    // Combines the choices and fixes the order in which the summary names them: samples, format,
    // ALT-only, region.
    QTest::newRow("pasted, ALT-only, regions, compressed")
        << "paste" << QStringList{"S3", "S5", "S7"} << "compressed" << true << "20:1003-1020" << false
        << "3 of 12 samples · compressed · ALT-only · region 20:1003-1020";
}

void RunChoicesTest::choicesShapeTheRun()
{
    QFETCH(QString, how);
    QFETCH(QStringList, samples);
    QFETCH(QString, kind);
    QFETCH(bool, altOnly);
    QFETCH(QString, regions);
    QFETCH(bool, otherFolder);
    QFETCH(QString, summary);

    ChoicesDialog *dialog = openChoices();
    QVERIFY(dialog);
    if (how == QLatin1String("filter")) {
        // The order matters: with nothing selected and the filter typed, "select all" reaches just
        // the rows still shown. That leaves 4 samples; without the first click all 12 would stay
        // chosen.
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("selectNoneButton")), Qt::LeftButton);
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("filterEdit")), QStringLiteral("s1"));
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("selectAllButton")), Qt::LeftButton);
    } else if (how == QLatin1String("paste")) {
        // Names are parted by a comma, a line break and a blank at once, so the paste has to cope
        // with mixed separators.
        QGuiApplication::clipboard()->setText(samples.join(QStringLiteral(",\n ")));
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("pasteButton")), Qt::LeftButton);
    } else if (how == QLatin1String("samplesFile")) {
        const QString file = directory.filePath(QStringLiteral("chosen.txt"));
        QFile list(file);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(samples.join(QLatin1Char('\n')).toUtf8() + '\n');
        list.close();
        // Armed before the trigger, which opens the file dialog the timer is to answer.
        answerFileDialog(file);
        dialog->findChild<QAction *>(QStringLiteral("loadSamplesFile"))->trigger();
    }
    // Declared outside the branch so that the folder lives until the files in it have been
    // compared; its destructor deletes it.
    QTemporaryDir elsewhere;
    if (otherFolder) {
        answerFileDialog(elsewhere.path());
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("folderButton")), Qt::LeftButton);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("folderEdit"))->text(), elsewhere.path());
        // The window keeps its own input path. From here input only steers sampleFolder(), which
        // becomes cohort.vcf_samples in the other folder.
        input = QDir(elsewhere.path()).filePath(QStringLiteral("cohort.vcf"));
    }
    if (!kind.isEmpty()) {
        auto *formats = dialog->findChild<QComboBox *>(QStringLiteral("formatBox"));
        formats->setCurrentIndex(formats->findText(kind));
    }
    dialog->findChild<QCheckBox *>(QStringLiteral("altOnlyBox"))->setChecked(altOnly);
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("regionsEdit")), regions);
    accept(dialog);
    QLabel *shown = MainWindowProbe::form(*window).statusBar->findChild<QLabel *>(QStringLiteral("choicesSummary"));
    QVERIFY(shown->isVisible());
    QVERIFY2(shown->toolTip().startsWith(summary), qPrintable(shown->toolTip()));

    const bool compressed = kind == QLatin1String("compressed");
    const QString suffix = compressed ? QStringLiteral(".vcf.gz") : QStringLiteral(".vcf");
    QStringList expectedFiles;
    for (const QString &sample : samples) {
        expectedFiles << sample + suffix;
        // Each compressed file has a .tbi index beside it, so three samples make six files.
        if (compressed)
            expectedFiles << sample + suffix + QStringLiteral(".tbi");
    }
    // The samples are in number order but the folder is listed by name: S10.vcf comes before
    // S2.vcf.
    expectedFiles.sort();
    QCOMPARE(split(), expectedFiles);
    QCOMPARE(ui->statusLabel->text(), QStringLiteral("Done"));
    // Turns the region into line indexes, both ends included. For 20:1005-1009 the part after the
    // colon is 1005-1009, so first is 5 and last is 9: five lines. This reads a single region of
    // the form CHROM:FROM-TO, which is what the rows use.
    const int first = regions.isEmpty() ? 0 : regions.section(QLatin1Char(':'), 1).section(QLatin1Char('-'), 0, 0).toInt() - 1000;
    const int last = regions.isEmpty() ? lineCount - 1 : regions.section(QLatin1Char('-'), 1).toInt() - 1000;
    for (const QString &sample : samples) {
        const int column = sample.mid(1).toInt() - 1;
        QByteArray expected = fixture.expectedHead(column);
        // For 20:1003-1020 with ALT-only, indexes 3 to 20 are in range. S3, S5 and S7 have even
        // columns (2, 4, 6), so just the odd indexes 3 to 19 carry an ALT allele and nine lines
        // remain. A sample in an odd column would keep all 18.
        for (int index = first; index <= last && index < lineCount; ++index) {
            // The fixture's GT is index % 2 | column % 2.
            if (!altOnly || index % 2 == 1 || column % 2 == 1)
                expected += fixture.expectedDataLine(index, column);
        }
        const QString path = QDir(sampleFolder()).filePath(sample + suffix);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(compressed ? bgzipDecompressed(path) : file.readAll(), expected);
    }
}

// Accepted choices outlive the window; the defaults button forgets them and
// the next run is the plain one again.
void RunChoicesTest::choicesRememberedUntilDefaults()
{
    ChoicesDialog *dialog = openChoices();
    QVERIFY(dialog);
    // "nobody" is not in the input: the dialog names it under the samples, yet the other two stay
    // chosen and OK stays enabled.
    QGuiApplication::clipboard()->setText(QStringLiteral("S2 S9 nobody"));
    QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("pasteButton")), Qt::LeftButton);
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("samplesState"))->text().contains(QStringLiteral("nobody")));
    accept(dialog);

    // A second window in the same process stands for a restart: what it knows of the choices can
    // only come from the settings. The ui pointer and the labels belong to the old window, so they
    // are looked up afresh.
    delete window;
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ui = &MainWindowProbe::form(*window);
    ui->vcfFileLoc->setText(input);
    QLabel *summary = ui->statusBar->findChild<QLabel *>(QStringLiteral("choicesSummary"));
    auto *defaults = ui->statusBar->findChild<QToolButton *>(QStringLiteral("defaultChoices"));
    QVERIFY(summary->isVisible());
    QCOMPARE(summary->toolTip(), QStringLiteral("2 of 12 samples"));
    QVERIFY(defaults->isVisible());
    QCOMPARE(split(), (QStringList{"S2.vcf", "S9.vcf"}));
    // A run that finds its sample folder taken writes to one with another name (twoRunsInARow() in
    // tst_splitbutton.cpp expects _samples2). Removing it makes split() list the second run's
    // files.
    QVERIFY(QDir(sampleFolder()).removeRecursively());

    QTest::mouseClick(defaults, Qt::LeftButton);
    QVERIFY(!summary->isVisible());
    QVERIFY(!defaults->isVisible());
    QCOMPARE(split().size(), sampleCount);
    QCOMPARE(ui->statusLabel->text(), QStringLiteral("Done"));
    for (int sample = 0; sample < sampleCount; ++sample) {
        QFile file(QDir(sampleFolder()).filePath(fixture.sampleName(sample) + QStringLiteral(".vcf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), fixture.expectedSampleFile(sample));
    }
    // Reads the settings themselves, since the hidden summary alone would not show that the stored
    // choices are gone.
    QSettings remembered(QStringLiteral("Tolvane"), QStringLiteral("Ostrel"));
    QVERIFY(loadChoices(remembered).isDefault());
}

void RunChoicesTest::namesNotReadToldWhy_data()
{
    QTest::addColumn<QString>("name");        // of the input in the test's folder; empty: the folder itself
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("why");

    QTest::newRow("a folder") << QString() << QByteArray()
                              << "The samples show here once the path names a file; until then they stay as chosen.";
    QTest::newRow("no column line") << "head.vcf" << QByteArray("##fileformat=VCFv4.2\n")
                                    << "The input has no column line (#CHROM ...), so no samples to choose.";
    // Forty bytes hold the start of the gzip data but not its end, so reading begins and then
    // breaks off.
    QTest::newRow("gzip cut short")
        << "cut.vcf.gz" << gzipped(VcfFixture(sampleCount, lineCount).head()).left(40)
        << "The samples could not be read: the compressed data ends too early (the file is truncated)";
}

// The samples stay as chosen, and the state under them says why it lists none.
void RunChoicesTest::namesNotReadToldWhy()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, why);

    if (!name.isEmpty())
        writeFile(directory.filePath(name), content);
    ui->vcfFileLoc->setText(name.isEmpty() ? directory.path() : directory.filePath(name));
    ChoicesDialog *dialog = openChoices();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("samplesState"))->text(),
             QStringLiteral("Every sample gets a file. ") + why);
    // Names that cannot be listed do not block the dialog: "every sample" is a valid choice
    // without knowing them.
    QVERIFY(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
}

void RunChoicesTest::regionsRefusedWithReason_data()
{
    QTest::addColumn<QString>("regions");
    QTest::addColumn<QString>("reason");

    QTest::newRow("position 0") << "20:0-5" << "malformed region 20:0-5: positions start at 1";
    QTest::newRow("from after to") << "20:9-5" << "malformed region 20:9-5: FROM is greater than TO";
    QTest::newRow("not a number") << "20:x" << "malformed region 20:x: x is not a number";
    // Commas part the regions, and a name without positions is accepted as well. An empty reason
    // also tells the test to expect OK enabled.
    QTest::newRow("readable") << "20:5-9,X" << "";
}

// The dialog takes no regions the run would refuse, and says why.
void RunChoicesTest::regionsRefusedWithReason()
{
    QFETCH(QString, regions);
    QFETCH(QString, reason);

    ChoicesDialog *dialog = openChoices();
    QVERIFY(dialog);
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("regionsEdit")), regions);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("regionsProblem"))->text(), reason);
    QCOMPARE(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled(), reason.isEmpty());
    // Closes the dialog without accepting, for the readable row too.
    dialog->reject();
}

// A pipe's samples are not read ahead of the run; the chosen ones still
// are the only files, and a stop leaves them as it tells.
void RunChoicesTest::stopKeepsChosenSamples()
{
    const QString pipe = directory.filePath(QStringLiteral("piped.vcf"));
    // The fixture gives the sample names and the content of the lines. Its own line count of 0
    // sets no bound, as expectedDataLine() is asked below for indexes beyond it.
    FifoFeeder feeder(pipe, VcfFixture(3, 0), 6000);
    QVERIFY(feeder.start());
    ui->vcfFileLoc->setText(pipe);
    // Makes sampleFolder() look beside the pipe, at piped.vcf_samples.
    input = pipe;
    ChoicesDialog *dialog = openChoices();
    QVERIFY(dialog);
    QGuiApplication::clipboard()->setText(QStringLiteral("S1\nS3\n"));
    QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("pasteButton")), Qt::LeftButton);
    accept(dialog);

    QTest::mouseClick(ui->splitButton, Qt::LeftButton);
    // Waits for the first progress message, so that data lines have gone through before the stop
    // is clicked.
    QTRY_VERIFY_WITH_TIMEOUT(ui->statusLabel->text().startsWith(QStringLiteral("Finished with")), runTimeout);
    QVERIFY(!ui->statusBar->findChild<QToolButton *>(QStringLiteral("choicesButton"))->isVisible());
    QTest::mouseClick(MainWindowProbe::runStatus(*window)->stopButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(*window), runTimeout);
    // How many lines get through before the stop depends on timing, so the number is taken from
    // the message and the expected files are built from it.
    const QRegularExpressionMatch held =
        QRegularExpression(QStringLiteral("^Stopped: the files hold the first (\\d+) data lines$"))
            .match(ui->statusLabel->text());
    QVERIFY2(held.hasMatch(), qPrintable(ui->statusLabel->text()));
    // S2 was not chosen and must not appear; the note is a file of its own beside the samples.
    QCOMPARE(QDir(sampleFolder()).entryList(QDir::Files, QDir::Name),
             (QStringList{"S1.vcf", "S3.vcf", "STOPPED.txt"}));
    QFile note(QDir(sampleFolder()).filePath(QStringLiteral("STOPPED.txt")));
    QVERIFY(note.open(QIODevice::ReadOnly));
    QCOMPARE(stopNoteLine(note.readAll()), ui->statusLabel->text());
    const VcfFixture fed(3, 0);
    for (const int column : {0, 2}) {
        QFile file(QDir(sampleFolder()).filePath(fed.sampleName(column) + QStringLiteral(".vcf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray expected = fed.expectedHead(column);
        for (int index = 0; index < held.captured(1).toInt(); ++index)
            expected += fed.expectedDataLine(index, column);
        QCOMPARE(file.readAll(), expected);
    }
    QVERIFY(ui->statusBar->findChild<QToolButton *>(QStringLiteral("choicesButton"))->isVisible());
}

// What the run tells of each file shows a row per file, with the genotype
// counts where it has them, and leads to the folder.
void RunChoicesTest::writtenFilesShown()
{
    // The four genotype counts fill the last four table columns in this order, so 3 lands under
    // "Het". The second file has no counts and no index, which must give empty cells and not
    // zeros.
    WrittenFile counted{"A.vcf.gz", {"S1", "S2"}, 12345, "A.vcf.gz.tbi", GenotypeCounts{40, 3, 2, 1}, {}};
    WrittenFile plain{"S3.vcf", {"S3"}, 7, {}, std::nullopt, {}};
    RunStatus *status = MainWindowProbe::runStatus(*window);
    const QString folder = directory.filePath(QStringLiteral("cohort.vcf_samples"));
    // No split runs here; the status object gets the calls in the order start, folder, files, end.
    // The link is checked after a successful end.
    status->runStarted();
    status->setFolder(folder);
    status->setWrittenFiles({counted, plain});
    status->runEnded(true);
    QVERIFY(status->folderLink()->text().contains(QStringLiteral(">2 files</a>")));

    // Emits the label's signal in place of a click on the link inside its text; "written" is the
    // link target the window is given.
    emit status->folderLink()->linkActivated(QStringLiteral("written"));
    auto *dialog = window->findChild<WrittenFilesDialog *>(QStringLiteral("writtenFiles"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // 12345 + 7 = 12352, shown with grouped digits.
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("totalsLabel"))->text(),
             QStringLiteral("2 files, 12,352 data lines in all"));
    const auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("filesTable"));
    const QList<QStringList> rows{{"A.vcf.gz", "S1, S2", "12,345", "A.vcf.gz.tbi", "40", "3", "2", "1"},
                                  {"S3.vcf", "S3", "7", "", "", "", "", ""}};
    // rows.size() is cast because QCOMPARE needs both sides to have the same type.
    QCOMPARE(table->rowCount(), int(rows.size()));
    QCOMPARE(table->columnCount(), 8);
    QCOMPARE(table->horizontalHeaderItem(5)->text(), QStringLiteral("Het"));
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row].size(); ++column)
            QCOMPARE(table->item(row, column)->text(), rows[row][column]);
    }
    UrlTaker taker;
    // Catches file URLs in taker, so no file manager opens during the test. The handler is removed
    // right after the click, before taker goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &taker, "take");
    QTest::mouseClick(dialog->showFilesButton(), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(taker.taken, QList<QUrl>{QUrl::fromLocalFile(folder)});
    dialog->close();

    // A new input: the last run's files go with its link.
    window->showInputPath(input);
    QVERIFY(status->writtenFiles().isEmpty());
}

// The test class is declared in a source file and not in a header, so the output of moc has to be
// included after it.
QTEST_MAIN(RunChoicesTest)
#include "tst_runchoices.moc"
