// What the window shows after a run: each file's samples' numbers as
// bcftools stats -s counts them, on every kind of input and for groups, the
// table saved as TSV; and the choices that ask for them.

#include "choicesbar.h"
#include "choicesdialog.h"
#include "filedialoganswerer.h"
#include "inputkinds.h"
#include "mainwindowprobe.h"
#include "splittesting.h"
#include "statscohort.h"
#include "resultstable.h"
#include "writtenfilesdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>

#include <sys/stat.h>

namespace {

// Milliseconds, for a whole run. The wait ends as soon as the run does, so a generous limit costs
// a passing test nothing.
constexpr int runTimeout = 20000;

// bcftools stats -s - of the input (of just the samples named, as the run
// counts them, when given): each sample's PSC fields.
QMap<QString, QList<QByteArray>> bcftoolsPsc(const QString &input, const QString &samples = QString())
{
    // Written beside the input, so in these tests it lies in the temporary directory and goes with
    // it at cleanup.
    const QString chosen = input + QStringLiteral(".chosen.vcf");
    // Dropping the other samples first matters for singletons: an allele seen once among three
    // samples may be seen twice among four, so counts taken over the whole input would not match a
    // run over fewer.
    if (!samples.isEmpty())
        programOutput(BCFTOOLS, {"view", "--no-version", "-s", samples, "-o", chosen, input});
    // Keyed by sample name. The fields keep their places from the bcftools line, with the PSC tag
    // itself at 0 and the name at 2, so callers index them as bcftools numbers its columns, less
    // one.
    QMap<QString, QList<QByteArray>> rows;
    const QString counted = samples.isEmpty() ? input : chosen;
    for (const QByteArray &line : programOutput(BCFTOOLS, {"stats", "-s", "-", counted}).split('\n')) {
        if (line.startsWith("PSC\t"))
            rows.insert(QString::fromUtf8(line.split('\t')[2]), line.split('\t'));
    }
    return rows;
}

// As bcftools divides; none without a transversion.
QString tsTvText(qint64 ts, qint64 tv)
{
    // Starts as an empty string, which is what a zero tv returns: 10 and 2 give "5.00", 7 and 0
    // give "".
    char ratio[32] = "";
    // The division is done in float and only then widened for printing. Dividing in double could
    // round the second decimal differently from bcftools.
    if (tv)
        std::snprintf(ratio, sizeof ratio, "%.2f", double(float(ts) / float(tv)));
    return QString::fromLatin1(ratio);
}

// The table's stats cells of each sample as the window words them.
QMap<QString, QStringList> bcftoolsCells(const QString &input)
{
    QMap<QString, QStringList> cells;
    const QMap<QString, QList<QByteArray>> rows = bcftoolsPsc(input);
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        const QList<QByteArray> &f = row.value();
        // In the order of the table's headings: het, hom ALT, missing, ts/tv, singletons, mean
        // depth. All but the ratio are the text bcftools printed, so the window has to match its
        // wording, decimals included, and not just its value.
        cells.insert(row.key(), {f[5], f[4], f[13], tsTvText(f[6].toLongLong(), f[7].toLongLong()), f[10], f[9]});
    }
    return cells;
}

} // namespace

// Each data row gets a new window, cleared settings and an emptied directory from init() and
// cleanup(). A test writes its input, calls runWindow(), then showResults(), which needs the
// finished run, and compares the dialog with what bcftools says of the same data.
class ResultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tableAsBcftools_data();
    void tableAsBcftools();
    void groupsAddTheirSamples();
    void saveTableWritesTsv_data();
    void saveTableWritesTsv();
    void choicesMapToTheRequest_data();
    void choicesMapToTheRequest();

private:
    bool runWindow();
    WrittenFilesDialog *showResults();

    // One path for the whole class; cleanup() empties it between data rows.
    QTemporaryDir directory;
    // What runWindow() types into the window. init() points it at cohort.vcf, and a test may point
    // it at another file before the run.
    QString input;
    // Owned here from init() to cleanup(). The form in ui belongs to it and is to be used only
    // between the two.
    MainWindow *window = nullptr;
    Ui::MainWindow *ui = nullptr;
};

void ResultsTest::initTestCase()
{
    // Done once, before init() makes the first window, so that the standard per-user locations are
    // already the test ones when anything asks for them.
    QStandardPaths::setTestModeEnabled(true);
}

void ResultsTest::init()
{
    // Cleared before the window is made: choicesMapToTheRequest() leaves its choices in these
    // settings, and the next row expects the defaults.
    QSettings(QStringLiteral("Tolvane"), QStringLiteral("Ostrel")).clear();
    QVERIFY(directory.isValid());
    input = directory.filePath(QStringLiteral("cohort.vcf"));
    window = new MainWindow;
    ui = &MainWindowProbe::form(*window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void ResultsTest::cleanup()
{
    delete window;
    window = nullptr;
    // The window goes first, then its files. The directory is made again at the same path because
    // QTemporaryDir creates it only once, in its constructor, and the next init() writes there
    // again.
    QVERIFY(QDir(directory.path()).removeRecursively());
    QVERIFY(QDir().mkpath(directory.path()));
}

// A run of input through the window's Split button, with its choices.
bool ResultsTest::runWindow()
{
    ui->vcfFileLoc->setText(input);
    QTest::mouseClick(ui->splitButton, Qt::LeftButton);
    // Waiting runs the event loop, which lets the worker's results reach the window. False means
    // either that the run outlasted the limit or that it ended with a status other than Done; the
    // status label tells which.
    return QTest::qWaitFor([this] { return !MainWindowProbe::splitRunning(*window); }, runTimeout)
        && ui->statusLabel->text() == QStringLiteral("Done");
}

// The results as the status bar's link to them opens them.
WrittenFilesDialog *ResultsTest::showResults()
{
    // Emits the label's own signal in place of a click on the link, so the test need not know
    // where in the label the link is drawn.
    emit MainWindowProbe::runStatus(*window)->folderLink()->linkActivated(QStringLiteral("written"));
    auto *dialog = window->findChild<WrittenFilesDialog *>(QStringLiteral("writtenFiles"));
    // Null when no dialog was made or it did not become visible in time. The dialog is found among
    // the window's children, so it is deleted with the window and callers must not delete it.
    return dialog && QTest::qWaitFor([dialog] { return dialog->isVisible(); }) ? dialog : nullptr;
}

void ResultsTest::tableAsBcftools_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("lines");
    // The first kind of input with cohorts of varied shape: seeds 1 to 5 give 5, 8, 2, 5 and 8
    // samples with 87, 124, 161, 198 and 235 lines. After them the kind varies while the cohort
    // stays the same.
    for (quint32 seed = 1; seed <= 5; ++seed)
        QTest::addRow("seed %u", seed) << inputKinds().first() << seed << int(2 + seed * 3 % 9) << int(50 + seed * 37 % 200);
    KindRows("seed 7") << quint32(7) << 6 << 160;
}

// The window's default run, its numbers across the Worker's thread; a pipe
// is a named one.
void ResultsTest::tableAsBcftools()
{
    QFETCH(InputKind, kind);
    QFETCH(quint32, seed);
    QFETCH(int, samples);
    QFETCH(int, lines);
    // Whatever kind the window reads, cohort.vcf is written too: it feeds the pipe and is what
    // bcftools counts for the expected cells.
    QCOMPARE(writeInputKinds(directory.path(), StatsCohort(seed).vcf(samples, lines)), QByteArray());
    QProcess feeder;
    if (kind.pipe) {
        input = directory.filePath(QStringLiteral("piped.vcf"));
        QCOMPARE(mkfifo(QFile::encodeName(input).constData(), 0600), 0);
        // The shell opens the pipe, which waits for its reader.
        feeder.setWorkingDirectory(directory.path());
        // Started without waiting. Opening a pipe for writing blocks until it is opened for
        // reading, and that happens only in runWindow() below.
        feeder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat cohort.vcf > piped.vcf")});
    } else {
        input = directory.filePath(QString::fromLatin1(kind.file));
    }
    QVERIFY2(runWindow(), qPrintable(ui->statusLabel->text()));
    // As the folder has always been: no stats.txt.
    QVERIFY(!QFile::exists(MainWindowProbe::runStatus(*window)->folder() + QStringLiteral("/stats.txt")));
    WrittenFilesDialog *dialog = showResults();
    QVERIFY(dialog);
    const auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("filesTable"));
    const QMap<QString, QStringList> expected = bcftoolsCells(directory.filePath(QStringLiteral("cohort.vcf")));
    QCOMPARE(expected.size(), samples);
    QCOMPARE(table->rowCount(), samples);
    // The stats columns stand side by side in the order of statsHeadings, so the first one's place
    // is enough to find the rest. It cannot be 0, as the file's own columns come before it.
    const int firstStats = headingColumn(table, statsHeadings.first());
    QVERIFY(firstStats > 0);
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString sample = table->item(row, 1)->text();
        // Rows keep the order of the samples in the input until the user sorts them.
        QCOMPARE(sample, QStringLiteral("s%1").arg(row));
        QStringList cells;
        for (int column = firstStats; column < firstStats + statsHeadings.size(); ++column)
            cells.append(table->item(row, column)->text());
        QCOMPARE(cells, expected.value(sample));
    }
    // A process never started, as for the kinds without a pipe, is NotRunning, and
    // waitForFinished() would return false for it; hence the state is asked first.
    QVERIFY(feeder.state() == QProcess::NotRunning || feeder.waitForFinished());
}

// A groups file's files, one renaming its samples: each file's numbers are
// its samples' together (the mean depth needs the sums PSC does not print).
void ResultsTest::groupsAddTheirSamples()
{
    writeFile(input, StatsCohort(21).vcf(4, 150));
    const QString groups = directory.filePath(QStringLiteral("groups.txt"));
    // Sample, new name or "-" to keep its own, and file. s3 goes into both files, once renamed,
    // and s1 into none.
    writeFile(groups, "s0\tA\tpair\ns3\tB\tpair\ns2\t-\tsolo\ns3\t-\tsolo\n");
    RunChoices choices;
    choices.samples = RunChoices::Samples::GroupsFile;
    choices.sampleFile = groups;
    window->findChild<ChoicesBar *>()->setChoices(choices);
    QVERIFY(runWindow());
    WrittenFilesDialog *dialog = showResults();
    QVERIFY(dialog);
    const auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("filesTable"));
    QCOMPARE(columnTexts(table, 1), (QStringList{"A, B", "s2, s3"}));
    // s1 is in no group, so the run does not count it and bcftools must not either.
    const QMap<QString, QList<QByteArray>> psc = bcftoolsPsc(input, QStringLiteral("s0,s2,s3"));
    QCOMPARE(psc.size(), 3);
    // In the order of the table's rows, by the names in the input: bcftools knows nothing of A and
    // B.
    const QList<QStringList> members{{"s0", "s3"}, {"s2", "s3"}};
    const int firstStats = headingColumn(table, statsHeadings.first());
    for (int row = 0; row < 2; ++row) {
        // PSC's het, hom ALT, missing, ts, tv, singletons.
        qint64 sums[6] = {};
        const int fields[6] = {5, 4, 13, 6, 7, 10};
        for (const QString &sample : members[row]) {
            for (int at = 0; at < 6; ++at)
                sums[at] += psc.value(sample).value(fields[at]).toLongLong();
        }
        // The ratio comes from the summed ts and tv, not from the samples' ratios: 10/2 and 2/1
        // together make 12/3, "4.00", where their average would be 3.50.
        const QStringList expected{QString::number(sums[0]), QString::number(sums[1]), QString::number(sums[2]),
                                   tsTvText(sums[3], sums[4]), QString::number(sums[5])};
        QStringList cells;
        for (int column = firstStats; column < firstStats + 5; ++column)
            cells.append(table->item(row, column)->text());
        QCOMPARE(cells, expected);
        // The last stats column, mean depth, is only checked to be there.
        QVERIFY(!table->item(row, firstStats + 5)->text().isEmpty());
    }
}

void ResultsTest::saveTableWritesTsv_data()
{
    QTest::addColumn<QString>("saveAs");  // in the input's folder
    // The beginning of the message; what follows "Unable to write " is left open.
    QTest::addColumn<QString>("told");
    QTest::newRow("saved") << "table.tsv" << "Saved table.tsv";
    // Nothing makes the folder "gone", so the file cannot be opened for writing.
    QTest::newRow("folder missing") << "gone/table.tsv" << "Unable to write ";
}

void ResultsTest::saveTableWritesTsv()
{
    QFETCH(QString, saveAs);
    QFETCH(QString, told);
    writeFile(input, StatsCohort(11).vcf(4, 120));
    QVERIFY(runWindow());
    WrittenFilesDialog *dialog = showResults();
    QVERIFY(dialog);
    const QString path = directory.filePath(saveAs);
    {
        // In place before the click, since it has to answer the file dialog that the click opens,
        // and gone again at the end of the block.
        FileDialogAnswerer answerer(ui->statusLabel, path);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveTableButton")), Qt::LeftButton);
        QCOMPARE(answerer.sightings.size(), 1);
        QCOMPARE(answerer.sightings.first().directory, QDir(directory.path()).absolutePath());
    }
    const QString said = dialog->findChild<QLabel *>(QStringLiteral("savedLabel"))->text();
    QVERIFY2(said.startsWith(told), qPrintable(said));
    QFile saved(path);
    // The file can be read exactly when the window said it was saved; the failing row ends here,
    // with no file left behind.
    QCOMPARE(saved.open(QIODevice::ReadOnly), told.startsWith(QStringLiteral("Saved")));
    if (!saved.isOpen())
        return;
    const QList<QByteArray> lines = saved.readAll().split('\n');
    // A heading, four samples and the empty piece that split() leaves after the final newline.
    QCOMPARE(lines.size(), 4 + 2);
    QCOMPARE(lines.last(), QByteArray());
    const QMap<QString, QStringList> expected = bcftoolsCells(input);
    QCOMPARE(lines.first(), QByteArray("File\tSamples\tData lines\tIndex\tHet\tHom ALT\tMissing\tTs/Tv\tSingletons\tMean depth"));
    for (int row = 1; row <= 4; ++row) {
        const QStringList fields = QString::fromUtf8(lines[row]).split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 10);
        QCOMPARE(fields.mid(0, 2), (QStringList{QStringLiteral("s%1.vcf").arg(row - 1), QStringLiteral("s%1").arg(row - 1)}));
        QCOMPARE(fields[2], QString::number(120));
        // Fields 4 to 9 are the six statistics, worded in the file as in the table.
        QCOMPARE(fields.mid(4), expected.value(fields[1]));
    }
}

void ResultsTest::choicesMapToTheRequest_data()
{
    QTest::addColumn<bool>("sampleStats");
    QTest::addColumn<bool>("updateInfo");
    QTest::addColumn<QString>("summary");
    QTest::newRow("as they start") << true << false << "";
    QTest::newRow("no statistics") << false << false << "no statistics";
    QTest::newRow("INFO recounted") << true << true << "INFO recounted";
    // Both boxes changed from their defaults, which for statistics means switched off.
    QTest::newRow("both") << false << true << "INFO recounted · no statistics";
}

// From the dialog's boxes to the request, the run, the results and the
// settings.
void ResultsTest::choicesMapToTheRequest()
{
    QFETCH(bool, sampleStats);
    QFETCH(bool, updateInfo);
    QFETCH(QString, summary);
    writeFile(input, StatsCohort(3).vcf(3, 60));
    ui->vcfFileLoc->setText(input);
    // The click returns with the dialog still open, so its boxes can be set from here.
    QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("choicesButton")), Qt::LeftButton);
    auto *choices = window->findChild<ChoicesDialog *>(QStringLiteral("choicesDialog"));
    QVERIFY(choices);
    auto *statsBox = choices->findChild<QCheckBox *>(QStringLiteral("sampleStatsBox"));
    auto *infoBox = choices->findChild<QCheckBox *>(QStringLiteral("updateInfoBox"));
    // The starting state is checked first; otherwise a row that sets a box to its default could
    // pass without the default being right.
    QVERIFY(statsBox->isChecked());
    QVERIFY(!infoBox->isChecked());
    statsBox->setChecked(sampleStats);
    infoBox->setChecked(updateInfo);
    QTest::mouseClick(choices->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);

    // A settings object of the test's own, so what is compared is what OK stored and not what the
    // window holds in memory.
    QSettings settings(QStringLiteral("Tolvane"), QStringLiteral("Ostrel"));
    const RunChoices remembered = loadChoices(settings);
    QCOMPARE(remembered.sampleStats, sampleStats);
    QCOMPARE(remembered.updateInfo, updateInfo);
    QCOMPARE(remembered.isDefault(), summary.isEmpty());
    QCOMPARE(choicesSummaryText(remembered), summary);
    SplitRequest request;
    QString problem;
    QVERIFY(applyChoices(remembered, request, problem));
    QCOMPARE(request.report.countStats, sampleStats);
    // Counting for the results table does not ask for a statistics file, whatever the boxes say.
    QVERIFY(!request.report.writeStats);
    QCOMPARE(request.rewrite.updateInfo, updateInfo);

    QVERIFY(runWindow());
    QFile written(input + "_samples/s0.vcf");
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The tab makes this an INFO column that begins with AC=, which the cohort's own lines do not
    // have: it appears only when INFO is recounted.
    QCOMPARE(written.readAll().contains("\tAC="), updateInfo);
    WrittenFilesDialog *dialog = showResults();
    QVERIFY(dialog);
    const auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("filesTable"));
    QCOMPARE(headingColumn(table, QStringLiteral("Ts/Tv")) >= 0, sampleStats);
    // The box exists either way and is hidden without statistics. isVisibleTo() asks about the box
    // itself, whether or not the dialog is on screen.
    QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("measureBox"))->isVisibleTo(dialog), sampleStats);
}

QTEST_MAIN(ResultsTest)
#include "tst_results.moc"
