/*
 * Checks the words that the main window, its Choices dialog and a Worker give the user, and the
 * folder in which file dialogs open. Choices reach a window through the stored settings:
 * openWindow() saves them first and then creates the window, while init() clears them so that no
 * row inherits another's. The start messages are tested without a window, on a Worker called
 * directly. cleanup() removes the window and the sample folders, because later rows compare whole
 * folder listings.
 */
#include "choicesdialog.h"
#include "choicesopener.h"
#include "mainwindowprobe.h"
#include "runchoices.h"
#include "splittesting.h"
#include "vcffixture.h"
#include "worker.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Milliseconds; limits the wait for a run to end and is also handed to openChoicesDialog().
constexpr int runTimeout = 20000;

// The folder the next file dialog opens in; the dialog is then cancelled,
// and the dialog that opened it stays open.
class FileDialogWatcher : public QObject
{
public:
    FileDialogWatcher()
    {
        // A modal file dialog holds up the code that opened it until it closes, so the test cannot
        // answer it in the next statement. The timer still fires while the dialog runs its own
        // event loop.
        connect(&poll, &QTimer::timeout, this, [this] {
            // The cast gives null when no modal widget is open or when it is another kind, such as
            // the Choices dialog, so only file dialogs are cancelled.
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Noted before the dialog is rejected, one entry for each dialog answered, so the list
            // also tells how many there were.
            directories.append(dialog->directory().absolutePath());
            dialog->reject();
        });
        poll.start(10);
    }

    QStringList directories;

private:
    QTimer poll;
};

} // namespace

// The window's words as a new user meets them: what a failed run says, how
// a run starts, the choices in the status bar, and where dialogs open.
class WindowWordsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void failureTold_data();
    void failureTold();
    void startTold_data();
    void startTold();
    void choicesSummarised_data();
    void choicesSummarised();
    void emptyClipboardTold_data();
    void emptyClipboardTold();
    void choiceDialogsOpenBesideInput_data();
    void choiceDialogsOpenBesideInput();

private:
    void openWindow(const RunChoices &choices);
    // A window with the defaults, the input in its path field, and its
    // Choices dialog open.
    ChoicesDialog *choicesOnInput();

    QTemporaryDir directory;
    QTemporaryDir elsewhere;  // the working folder, away from the input
    QString input;
    MainWindow *window = nullptr;
    Ui::MainWindow *ui = nullptr;
};

void WindowWordsTest::initTestCase()
{
    // Sends QStandardPaths to its test locations, and does so before any window or settings object
    // is made.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(directory.isValid());
    QVERIFY(elsewhere.isValid());
    // Moves the working folder away from the input. If both were the same, a dialog that wrongly
    // opened in the working folder could not be told from a right one.
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    input = directory.filePath(QStringLiteral("cohort.vcf"));
    QVERIFY(VcfFixture(3, 20).writeTo(input));
}

// Clears the same settings that openWindow() writes, so each row starts from the defaults.
void WindowWordsTest::init()
{
    QSettings(QStringLiteral("Tolvane"), QStringLiteral("Ostrel")).clear();
}

void WindowWordsTest::cleanup()
{
    // Null when the test opened no window, as in startTold(); deleting null does nothing.
    delete window;
    window = nullptr;
    // Finds folders such as cohort.vcf_samples. Left in place, child.vcf from one row would turn
    // up in the next row's listing and fail it.
    for (const QString &name : QDir(directory.path()).entryList({QStringLiteral("*_samples*")}, QDir::Dirs))
        QVERIFY(QDir(directory.filePath(name)).removeRecursively());
}

// The choices are remembered: a new window starts with them.
void WindowWordsTest::openWindow(const RunChoices &choices)
{
    // The order matters: the choices are saved and synced before the window exists, because it
    // picks them up when it starts.
    QSettings settings(QStringLiteral("Tolvane"), QStringLiteral("Ostrel"));
    saveChoices(settings, choices);
    settings.sync();
    window = new MainWindow;
    ui = &MainWindowProbe::form(*window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

// The result may be null, so callers check it before use. The path is set before the dialog opens,
// since the dialog's own file dialogs are expected to start in that folder.
ChoicesDialog *WindowWordsTest::choicesOnInput()
{
    openWindow(RunChoices());
    ui->vcfFileLoc->setText(input);
    return openChoicesDialog(*window, runTimeout);
}

void WindowWordsTest::failureTold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("reason");

    QTest::newRow("not a VCF") << "notes.vcf" << QByteArray("Dear lab,\nthe samples are in the freezer.\n")
                               << "Multi-sample VCF not found" << "This is not a VCF file: no line starts with #CHROM";
    // One sample is under the minimum of two, so the column line is found but refused.
    QTest::newRow("one sample") << "single.vcf" << VcfFixture(1, 3).head() << "Multi-sample VCF not found"
                                << "the column line names 1 sample(s), not two or more";
}

// The status line keeps the run's message; the path and the plain reason
// go beside it, in the status bar and the status line's tooltip.
void WindowWordsTest::failureTold()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, status);
    QFETCH(QString, reason);

    const QString path = directory.filePath(name);
    writeFile(path, content);
    openWindow(RunChoices());
    ui->vcfFileLoc->setText(path);
    QTest::mouseClick(ui->splitButton, Qt::LeftButton);
    // Waits only for the end and does not ask whether a run was seen, since a failing one may be
    // over very soon. The checks below show whether it really ran.
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(*window), runTimeout);

    const QString detail = path + QStringLiteral(": ") + reason;
    QCOMPARE(ui->statusLabel->text(), status);
    QCOMPARE(ui->statusLabel->toolTip(), detail);
    QCOMPARE(window->statusBar()->currentMessage(), detail);
    // A failed run must leave no sample folder behind.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("_samples")));
}

void WindowWordsTest::startTold_data()
{
    QTest::addColumn<QByteArray>("groups");  // the groups file; empty: a file per sample
    QTest::addColumn<QString>("started");
    QTest::addColumn<QStringList>("files");

    // With one file per sample the message leaves out the number of files.
    QTest::newRow("a file per sample") << QByteArray() << "Processing 3 samples"
                                       << QStringList{"S1.vcf", "S2.vcf", "S3.vcf"};
    // The last field lists the files a sample goes into. S1 goes into child and family, S2 and S3
    // into family only: three samples, two files.
    QTest::newRow("three samples in two files") << QByteArray("S1\t-\tchild,family\nS2\t-\tfamily\nS3\t-\tfamily\n")
                                                << "Processing 3 samples in 2 files"
                                                << QStringList{"child.vcf", "family.vcf"};
    // S1 and S3 are not listed and get no file, and the count of one takes the singular word.
    QTest::newRow("one sample in two files") << QByteArray("S2\t-\tone,two\n") << "Processing 1 sample in 2 files"
                                             << QStringList{"one.vcf", "two.vcf"};
}

// The window's run says how many samples go into how many files.
void WindowWordsTest::startTold()
{
    QFETCH(QByteArray, groups);
    QFETCH(QString, started);
    QFETCH(QStringList, files);

    RunChoices choices;
    // Empty groups leave the choices at their defaults, which give each sample its own file.
    if (!groups.isEmpty()) {
        choices.samples = RunChoices::Samples::GroupsFile;
        choices.sampleFile = directory.filePath(QStringLiteral("groups.tsv"));
        writeFile(choices.sampleFile, groups);
    }
    SplitRequest request;
    QString refused;
    // refused receives the reason when the choices cannot be applied, and it is printed if this
    // check fails.
    QVERIFY2(applyChoices(choices, request, refused), qPrintable(refused));
    Worker worker;
    worker.setFileName(input);
    worker.setRequest(request);
    QStringList messages;
    connect(&worker, &Worker::sendProgressMsg, this, [&messages](const QString &message) { messages << message; });
    // Called directly and followed by no wait, so both messages must have arrived by the time it
    // returns.
    worker.process();

    QCOMPARE(messages, (QStringList{started, "Done"}));
    // The listing is sorted by name, so the expected files must be given in that order, and an
    // extra file fails the row.
    QCOMPARE(QDir(input + QStringLiteral("_samples")).entryList(QDir::Files, QDir::Name), files);
}

void WindowWordsTest::choicesSummarised_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("regions");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("toolTip");

    // Only text for the summary; the test never creates this folder.
    const QString deep = QStringLiteral("/data/lab/projects/2027/cohort-study/exports/for-the-clinic/out");
    // Covers the comma in 2,504 and the singular word for a single region.
    QTest::newRow("one region") << QStringList{"S1", "S2", "S3", "S4"} << 2504 << "20:1-1000000" << QString()
                                << "4 of 2,504 samples · plain · region 20:1-1000000"
                                << "4 of 2,504 samples · plain · region 20:1-1000000";
    // The comma in 20:1-5,X separates two regions, so the word becomes plural.
    QTest::newRow("two regions") << QStringList{"S1"} << 3 << "20:1-5,X" << QString()
                                 << "1 of 3 samples · plain · regions 20:1-5,X"
                                 << "1 of 3 samples · plain · regions 20:1-5,X";
    // The label keeps only the last part of the path, out, while the tooltip ends with all of it.
    QTest::newRow("a deep folder") << QStringList{"S1", "S2", "S3", "S4"} << 2504 << "20:1-1000000" << deep
                                   << "4 of 2,504 samples · plain · region 20:1-1000000 · in out"
                                   << "4 of 2,504 samples · plain · region 20:1-1000000 · in " + deep;
}

// The status bar names the choices in words that fit, and the folder by its
// name; the tooltip holds the folder's whole path.
void WindowWordsTest::choicesSummarised()
{
    QFETCH(QStringList, chosen);
    QFETCH(int, total);
    QFETCH(QString, regions);
    QFETCH(QString, folder);
    QFETCH(QString, shown);
    QFETCH(QString, toolTip);

    RunChoices choices;
    choices.samples = RunChoices::Samples::Chosen;
    choices.chosen = chosen;
    choices.sampleTotal = total;
    choices.format = OutputFiles::Format::Plain;
    choices.regions = regions;
    choices.outputFolder = folder;
    // No click follows: the summary must be right as soon as a window starts with stored choices.
    openWindow(choices);
    auto *summary = ui->statusBar->findChild<QLabel *>(QStringLiteral("choicesSummary"));

    QCOMPARE(summary->text(), shown);
    QCOMPARE(summary->toolTip(), toolTip);
    QVERIFY(summary->isVisible());
}

void WindowWordsTest::emptyClipboardTold_data()
{
    QTest::addColumn<QString>("clipboard");

    QTest::newRow("empty") << QString();
    // Blank, comma, line break and tab all only separate names, so nothing is left and the answer
    // is the same as for an empty clipboard.
    QTest::newRow("only separators") << QStringLiteral(" ,\n\t,");
}

// "Paste list" with nothing to paste says so; the samples stay as they were.
void WindowWordsTest::emptyClipboardTold()
{
    QFETCH(QString, clipboard);

    ChoicesDialog *dialog = choicesOnInput();
    QVERIFY(dialog);
    QGuiApplication::clipboard()->setText(clipboard);
    QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("pasteButton")), Qt::LeftButton);

    // The hint is added after the sentence on the current state, which still says that every
    // sample gets a file.
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("samplesState"))->text(),
             QStringLiteral("Every sample gets a file. The clipboard holds no sample names: copy them first (one a "
                            "line, or separated by commas, tabs or blanks)."));
    QCOMPARE(dialog->choices().samples, RunChoices::Samples::All);
    // Closes the dialog before cleanup() deletes the window.
    dialog->reject();
}

void WindowWordsTest::choiceDialogsOpenBesideInput_data()
{
    QTest::addColumn<QString>("opener");  // the object name of what opens the dialog

    QTest::newRow("samples file") << "loadSamplesFile";
    QTest::newRow("groups file") << "loadGroupsFile";
    QTest::newRow("folder") << "folderButton";
}

// Not in the program's working folder: in the input's.
void WindowWordsTest::choiceDialogsOpenBesideInput()
{
    QFETCH(QString, opener);

    ChoicesDialog *dialog = choicesOnInput();
    QVERIFY(dialog);
    // Must exist before the dialog is opened, because the trigger or click below returns only
    // after the watcher has cancelled it.
    FileDialogWatcher watcher;
    // The two file loaders are actions and the folder opener is a button. The search for an action
    // gives null for the button's name, which leads to the click.
    if (auto *action = dialog->findChild<QAction *>(opener))
        action->trigger();
    else
        QTest::mouseClick(dialog->findChild<QToolButton *>(opener), Qt::LeftButton);

    // A list with exactly one entry: one dialog opened, and in the input's folder.
    QCOMPARE(watcher.directories, QStringList{directory.path()});
    // Cancelling the file dialog must not close the Choices dialog under it.
    QVERIFY(dialog->isVisible());
    dialog->reject();
}

QTEST_MAIN(WindowWordsTest)
#include "tst_windowwords.moc"
