#include "mainwindowprobe.h"
#include "vcffixture.h"
#include "timeleft.h"

#include "worker.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString selectMessage = QStringLiteral("Please select a .vcf file");
const QString notFoundMessage = QStringLiteral("File not found");
const QString earlierMessage = QStringLiteral("An earlier message");
constexpr int runTimeout = 20000;

// Records, in order, each time one of the watched widgets is enabled or
// disabled.
class EnabledChangeLog : public QObject
{
public:
    explicit EnabledChangeLog(const QList<QWidget *> &widgets)
    {
        for (QWidget *widget : widgets)
            widget->installEventFilter(this);
    }

    QStringList changes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            const bool enabled = static_cast<QWidget *>(watched)->isEnabled();
            changes.append(watched->objectName() + (enabled ? QLatin1String(" on") : QLatin1String(" off")));
        }
        return false;
    }
};

// Notes what the status line shows each time a queued slot call reaches the
// window, that is, before each postStatus() and before vcfDone().
class QueuedCallLog : public QObject
{
public:
    QueuedCallLog(QObject *window, const QLabel *statusLabel)
        : statusLabel(statusLabel)
    {
        window->installEventFilter(this);
    }

    QStringList statusBeforeCall;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            statusBeforeCall.append(statusLabel->text());
        return false;
    }

private:
    const QLabel *statusLabel;
};

// Keeps the process's address space just above what it uses now, so that no
// thread stack fits, until it goes out of scope.
class AddressSpaceLimit
{
public:
    AddressSpaceLimit()
    {
        getrlimit(RLIMIT_AS, &saved);
        long pages = 0;
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (statm.open(QIODevice::ReadOnly))
            pages = statm.readAll().split(' ').value(0).toLong();
        rlimit tight = saved;
        tight.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 20);
        applied = pages > 0 && setrlimit(RLIMIT_AS, &tight) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved); }

    bool applied = false;

private:
    rlimit saved;
};

} // namespace

// Split: the checks of the path, a run from the click to its last message,
// the order of its messages, runs one after another, and a run that gets no
// thread.
class SplitButtonTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // First: glibc reuses the stacks of ended threads, and a reused stack
    // needs no new address space.
    void threadThatCannotStart();
    void pathChecks_data();
    void pathChecks();
    void runByClick();
    void messagesShownInOrderBeforeDone();
    void twoRunsInARow();
    void warningStaysInViewUntilNextRun();
    void openedFileWaitsForSplit();
    void statusBarFollowsRun_data();
    void statusBarFollowsRun();
    void progressShowsShareAndTimeLeft();

private:
    QList<bool> controlStates() const;
    QList<QWidget *> controls() const;
    QString writeFixture(const QString &name, const VcfFixture &fixture) const;

    QTemporaryDir directory;
    MainWindow *window = nullptr;
    Ui::MainWindow *ui = nullptr;
};

void SplitButtonTest::initTestCase()
{
    QVERIFY(directory.isValid());
    const VcfFixture small(2, 20);
    QVERIFY(!writeFixture(QStringLiteral("cohort.vcf"), small).isEmpty());
    QVERIFY(!writeFixture(QStringLiteral("cohort.Vcf"), small).isEmpty());
    QVERIFY(!writeFixture(QStringLiteral("COHORT.VCF"), small).isEmpty());
    QVERIFY(!writeFixture(QStringLiteral("relative.vcf"), small).isEmpty());
    // Named as compressed; the run goes by the bytes, which are plain here.
    for (const char *name : {"cohort.vcf.gz", "COHORT.VCF.BGZ", "cohort.vcf.Gz", "cohort.gz"})
        QVERIFY(!writeFixture(QLatin1String(name), small).isEmpty());
    QVERIFY(QDir(directory.path()).mkdir(QStringLiteral("x.vcf")));
    // Relative paths are taken from the process's current directory.
    QVERIFY(QDir::setCurrent(directory.path()));
}

void SplitButtonTest::init()
{
    window = new MainWindow;
    ui = &MainWindowProbe::form(*window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void SplitButtonTest::cleanup()
{
    delete window;
    window = nullptr;
}

// With no room for a thread's stack the run cannot start: one message, and
// the controls are given back at once.
void SplitButtonTest::threadThatCannotStart()
{
    const QString input = writeFixture(QStringLiteral("nothread.vcf"), VcfFixture(2, 10));
    QVERIFY(!input.isEmpty());
    ui->vcfFileLoc->setText(input);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^QThread::start: Thread creation error")));
    {
        AddressSpaceLimit limit;
        QVERIFY(limit.applied);
        QTest::mouseClick(ui->splitButton, Qt::LeftButton);
    }

    QCOMPARE(ui->statusLabel->text(), QStringLiteral("Unable to start the split: no thread available"));
    QVERIFY(!MainWindowProbe::splitRunning(*window));
    QVERIFY(!MainWindowProbe::thread(*window));
    QVERIFY(!MainWindowProbe::worker(*window));
    QCOMPARE(controlStates(), QList<bool>(3, true));
    QVERIFY(!QFileInfo::exists(input + QStringLiteral("_samples")));
}

QList<QWidget *> SplitButtonTest::controls() const
{
    return {ui->splitButton, ui->browseButton, ui->vcfFileLoc};
}

// A run whose lines are ragged is done with a warning, which stays in the
// status bar after the status line has moved on to "Done".
void SplitButtonTest::warningStaysInViewUntilNextRun()
{
    const QString path = directory.filePath(QStringLiteral("ragged.vcf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\n"
               "20\t1\t.\tA\tG\t.\t.\t.\tGT\t0|1\n");
    file.close();
    const QString warning = QStringLiteral("Note: 1 data lines do not have one field per sample; the first is line 3");
    ui->vcfFileLoc->setText(path);
    QTest::mouseClick(ui->splitButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(*window), runTimeout);

    QCOMPARE(ui->statusLabel->text(), QStringLiteral("Done"));
    QCOMPARE(window->statusBar()->currentMessage(), warning);

    ui->vcfFileLoc->setText(QStringLiteral("relative.vcf"));
    QTest::mouseClick(ui->splitButton, Qt::LeftButton);
    QCOMPARE(window->statusBar()->currentMessage(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(*window), runTimeout);
    QCOMPARE(window->statusBar()->currentMessage(), QString());
}

// As "Open With" gives it: shown from its start, and nothing runs until Split.
void SplitButtonTest::openedFileWaitsForSplit()
{
    const QString path = directory.filePath(QStringLiteral("cohort.vcf"));
    window->postStatus(earlierMessage);
    window->showInputPath(path);

    QCOMPARE(ui->vcfFileLoc->text(), path);
    QCOMPARE(ui->vcfFileLoc->cursorPosition(), 0);
    QCOMPARE(ui->statusLabel->text(), earlierMessage);
    QVERIFY(!MainWindowProbe::splitRunning(*window));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("_samples")));
}

void SplitButtonTest::statusBarFollowsRun_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("done");

    QTest::newRow("done") << "cohort.vcf" << true;
    QTest::newRow("failed") << "one-sample.vcf" << false;
}

// The bar is there from the click to the end of the run; the link to the
// files only after "Done".
void SplitButtonTest::statusBarFollowsRun()
{
    QFETCH(QString, input);
    QFETCH(bool, done);

    const QString path = writeFixture(QStringLiteral("status-") + input, VcfFixture(done ? 3 : 1, 20000));
    RunStatus *status = MainWindowProbe::runStatus(*window);
    ui->vcfFileLoc->setText(path);
    QTest::mouseClick(ui->splitButton, Qt::LeftButton);
    QVERIFY(status->progressBar()->isVisible());
    QVERIFY(!status->folderLink()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(*window), runTimeout);

    QVERIFY(!status->progressBar()->isVisible());
    QCOMPARE(status->folderLink()->isVisible(), done);
    if (done) {
        QCOMPARE(status->folder(), path + QStringLiteral("_samples"));
        QVERIFY(status->folderLink()->text().contains(QFileInfo(status->folder()).fileName()));
        QCOMPARE(status->folderLink()->toolTip(), status->folder());
        QCOMPARE(status->progressBar()->value(), 100);
        QCOMPARE(ui->statusLabel->toolTip(), QString());
    } else {
        // Why: the path and the reason, as tooltip and in the status bar.
        const QString detail = path + QStringLiteral(": the column line names 1 sample(s), not two or more");
        QCOMPARE(ui->statusLabel->toolTip(), detail);
        QCOMPARE(window->statusBar()->currentMessage(), detail);
    }
}

void SplitButtonTest::progressShowsShareAndTimeLeft()
{
    RunStatus *status = MainWindowProbe::runStatus(*window);
    status->runStarted();
    QCOMPARE(status->progressBar()->maximum(), 0);
    status->showProgress(420, 1000);
    QCOMPARE(status->progressBar()->value(), 42);
    QCOMPARE(status->progressBar()->format(), QStringLiteral("42 %"));
    QTest::qWait(1100);
    status->showProgress(500, 1000);
    // As long again as it has taken so far: at least the 1.1 s waited.
    const QRegularExpression timeLeft(QStringLiteral("^50 % · 0:(0[1-9]) left$"));
    const QRegularExpressionMatch told = timeLeft.match(status->progressBar()->format());
    QVERIFY2(told.hasMatch(), qPrintable(status->progressBar()->format()));
    // A run that then tells nothing is slower than it said: the estimate
    // grows with the time without a report, the share stays.
    const auto secondsShown = [&] {
        const QRegularExpressionMatch shown = QRegularExpression(QStringLiteral("^50 % · 0:(\\d\\d) left$"))
                                                  .match(status->progressBar()->format());
        return shown.hasMatch() ? shown.captured(1).toInt() : -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(secondsShown() > told.captured(1).toInt() + 1, 5000);
    status->runEnded(false);
    QVERIFY(!status->progressBar()->isVisible());

    QCOMPARE(formatTimeLeft(80), QStringLiteral("1:20"));
    QCOMPARE(formatTimeLeft(7507), QStringLiteral("2:05:07"));
}

QList<bool> SplitButtonTest::controlStates() const
{
    QList<bool> states;
    for (const QWidget *control : controls())
        states.append(control->isEnabled());
    return states;
}

QString SplitButtonTest::writeFixture(const QString &name, const VcfFixture &fixture) const
{
    const QString path = directory.filePath(name);
    return fixture.writeTo(path) ? path : QString();
}

void SplitButtonTest::pathChecks_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("message");

    const QString dir = directory.path() + QLatin1Char('/');
    QTest::newRow("empty") << QString() << false << selectMessage;
    QTest::newRow("shorter than a suffix") << QStringLiteral("vcf") << false << selectMessage;
    QTest::newRow("mixed-case suffix") << dir + "cohort.Vcf" << false << selectMessage;
    QTest::newRow("blank after the suffix") << dir + "cohort.vcf " << false << selectMessage;
    QTest::newRow("missing file") << dir + "missing.vcf" << false << notFoundMessage;
    QTest::newRow("upper-case suffix") << dir + "COHORT.VCF" << true << QStringLiteral("Done");
    QTest::newRow("relative path") << QStringLiteral("relative.vcf") << true << QStringLiteral("Done");
    QTest::newRow(".vcf.gz") << dir + "cohort.vcf.gz" << true << QStringLiteral("Done");
    QTest::newRow("upper-case .VCF.BGZ") << dir + "COHORT.VCF.BGZ" << true << QStringLiteral("Done");
    QTest::newRow("mixed-case .vcf.Gz") << dir + "cohort.vcf.Gz" << false << selectMessage;
    QTest::newRow(".gz without .vcf") << dir + "cohort.gz" << false << selectMessage;
    // It exists, so the run starts; the worker then cannot read it.
    QTest::newRow("directory named x.vcf") << dir + "x.vcf" << true << QStringLiteral("Unable to open file");
}

void SplitButtonTest::pathChecks()
{
    QFETCH(QString, path);
    QFETCH(bool, runs);
    QFETCH(QString, message);

    window->postStatus(earlierMessage);
    ui->vcfFileLoc->setText(path);
    QTest::mouseClick(ui->splitButton, Qt::LeftButton);

    QCOMPARE(MainWindowProbe::splitRunning(*window), runs);
    QCOMPARE(MainWindowProbe::thread(*window) != nullptr, runs);
    QCOMPARE(MainWindowProbe::worker(*window) != nullptr, runs);
    QCOMPARE(controlStates(), QList<bool>(3, !runs));
    QCOMPARE(ui->vcfFileLoc->text(), path);
    if (!runs) {
        QCOMPARE(ui->statusLabel->text(), message);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("_samples")));
        return;
    }
    // Cleared; the worker's messages arrive through the event loop.
    QCOMPARE(ui->statusLabel->text(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(*window), runTimeout);
    QCOMPARE(ui->statusLabel->text(), message);
    QCOMPARE(controlStates(), QList<bool>(3, true));
    QVERIFY(!MainWindowProbe::thread(*window));
    QVERIFY(!MainWindowProbe::worker(*window));
}

// Typed and clicked like a user: the controls go off and come back in order,
// the thread and the worker are deleted, the last message stays.
void SplitButtonTest::runByClick()
{
    const VcfFixture fixture(3, 400);
    const QString input = writeFixture(QStringLiteral("typed.vcf"), fixture);
    QVERIFY(!input.isEmpty());
    EnabledChangeLog log(controls());

    QTest::keyClicks(ui->vcfFileLoc, input);
    QTest::mouseClick(ui->splitButton, Qt::LeftButton);

    const QStringList off{"splitButton off", "browseButton off", "vcfFileLoc off"};
    QCOMPARE(log.changes, off);
    QPointer<QThread> thread = MainWindowProbe::thread(*window);
    QPointer<Worker> worker = MainWindowProbe::worker(*window);
    QVERIFY(thread);
    QVERIFY(worker);

    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(*window), runTimeout);
    const QStringList on{"splitButton on", "browseButton on", "vcfFileLoc on"};
    QCOMPARE(log.changes, off + on);
    QVERIFY(!thread);
    QVERIFY(!worker);
    QVERIFY(!MainWindowProbe::thread(*window));
    QVERIFY(!MainWindowProbe::worker(*window));
    QCOMPARE(ui->statusLabel->text(), QStringLiteral("Done"));

    const QDir samples(input + QStringLiteral("_samples"));
    QCOMPARE(samples.entryList(QDir::Files).size(), fixture.sampleCount());
    for (int sample = 0; sample < fixture.sampleCount(); ++sample) {
        QFile file(samples.filePath(fixture.sampleName(sample) + QStringLiteral(".vcf")));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QCOMPARE(file.readAll(), fixture.expectedSampleFile(sample));
    }
}

// Every message of the run reaches the status line, in the order sent, before
// vcfDone() runs.
void SplitButtonTest::messagesShownInOrderBeforeDone()
{
    const VcfFixture fixture(3, 12000);
    const QString input = writeFixture(QStringLiteral("progress.vcf"), fixture);
    QVERIFY(!input.isEmpty());
    const QString samples = QString::number(fixture.sampleCount());
    QStringList sent{QStringLiteral("Processing %1 samples").arg(samples)};
    for (int lines = 5000; lines <= fixture.lineCount(); lines += 5000)
        sent.append(QStringLiteral("Finished with %1 lines for %2 samples").arg(lines).arg(samples));
    sent.append(QStringLiteral("Done"));

    QueuedCallLog log(window, ui->statusLabel);
    ui->vcfFileLoc->setText(input);
    QTest::mouseClick(ui->splitButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(*window), runTimeout);

    // One queued call per message, then vcfDone() with the last one in view.
    QCOMPARE(log.statusBeforeCall, QStringList{QString()} + sent);
    QCOMPARE(ui->statusLabel->text(), sent.last());
}

// Nothing of the first run is reused by the second.
void SplitButtonTest::twoRunsInARow()
{
    const VcfFixture fixture(2, 50);
    const QString input = writeFixture(QStringLiteral("twice.vcf"), fixture);
    QVERIFY(!input.isEmpty());
    ui->vcfFileLoc->setText(input);

    QTest::mouseClick(ui->splitButton, Qt::LeftButton);
    QPointer<QThread> firstThread = MainWindowProbe::thread(*window);
    QPointer<Worker> firstWorker = MainWindowProbe::worker(*window);
    QVERIFY(firstThread);
    QVERIFY(firstWorker);
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(*window), runTimeout);
    QVERIFY(!firstThread);
    QVERIFY(!firstWorker);

    QTest::mouseClick(ui->splitButton, Qt::LeftButton);
    QPointer<QThread> secondThread = MainWindowProbe::thread(*window);
    QPointer<Worker> secondWorker = MainWindowProbe::worker(*window);
    QVERIFY(secondThread);
    QVERIFY(secondWorker);
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(*window), runTimeout);
    QVERIFY(!secondThread);
    QVERIFY(!secondWorker);

    QCOMPARE(ui->statusLabel->text(), QStringLiteral("Done"));
    for (const QString &name : {input + "_samples", input + "_samples2"})
        QCOMPARE(QDir(name).entryList(QDir::Files).size(), fixture.sampleCount());
}

QTEST_MAIN(SplitButtonTest)
#include "tst_splitbutton.moc"
