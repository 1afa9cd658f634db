/*
 * Shows a run in the status bar: a progress bar and a Stop button while it goes on, then links to
 * its results. runStarted clears the last run and starts the clock, showProgress updates the share
 * and the estimate, and runEnded builds the links from what setFolder and setWrittenFiles stored.
 * Those two therefore have to be called after runStarted and before runEnded to show in the link.
 */
#include "runstatus.h"

#include "timeleft.h"
#include "writtenfilesdialog.h"
#include "writtentexts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>

RunStatus::RunStatus(QStatusBar *statusBar)
    : QObject(statusBar)
    , bar(new QProgressBar(statusBar))
    , link(new QLabel(statusBar))
    , stop(new QToolButton(statusBar))
    , quiet(new QTimer(this))
{
    quiet->setInterval(1000);
    // Repeats the last report with the clock further on, so the time left is worked out again
    // while no new report comes.
    connect(quiet, &QTimer::timeout, this, [this] { showProgress(lastDone, lastTotal); });
    bar->setObjectName(QStringLiteral("runProgress"));
    bar->setMinimumWidth(220);
    bar->setVisible(false);
    link->setObjectName(QStringLiteral("showFiles"));
    link->setVisible(false);
    // The targets are the href values that runEnded writes; anything but "written" opens the
    // folder.
    connect(link, &QLabel::linkActivated, this, [this](const QString &target) {
        if (target == QLatin1String("written"))
            showWrittenFiles();
        else
            openFolder();
    });
    stop->setObjectName(QStringLiteral("stopRun"));
    stop->setText(tr("Stop"));
    stop->setToolTip(tr("Stop the split (Esc): the files keep what is written so far"));
    stop->setVisible(false);
    connect(stop, &QToolButton::clicked, this, &RunStatus::stopClicked);
    statusBar->addPermanentWidget(link);
    statusBar->addPermanentWidget(bar);
    statusBar->addPermanentWidget(stop);
}

// A busy bar until the first share arrives, or for the whole run when the
// input's size is unknown (a pipe).
void RunStatus::runStarted()
{
    forgetRun();
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a share.
    bar->setRange(0, 0);
    bar->setFormat(QString());
    bar->setVisible(true);
    stop->setEnabled(true);
    stop->setVisible(true);
    elapsed.start();
    timeLeft = TimeLeft();
}

void RunStatus::runStopping()
{
    // Only disabled, so a second click cannot ask again; runEnded hides it.
    stop->setEnabled(false);
}

// The folder by name, its whole path as the tooltip.
void RunStatus::runEnded(bool done)
{
    // Without this the timer would go on calling showProgress after the run.
    quiet->stop();
    bar->setVisible(false);
    stop->setVisible(false);
    const QString files = written.isEmpty()
        ? QString()
        : QStringLiteral(" · <a href=\"written\">%1</a>").arg(writtenFilesText(written.size()));
    link->setText(QStringLiteral("%1%2 · <a href=\"folder\">%3</a>")
                      .arg(QFileInfo(sampleFolder).fileName().toHtmlEscaped(), files, tr("Show files")));
    link->setToolTip(sampleFolder);
    link->setVisible(done && !sampleFolder.isEmpty());
}

void RunStatus::showProgress(qint64 bytesDone, qint64 bytesTotal)
{
    if (bytesTotal <= 0)
        return;
    // 50 of 200 bytes give 25. The product is 64-bit, and only the quotient is narrowed to int.
    const int percent = int(bytesDone * 100 / bytesTotal);
    bar->setRange(0, 100);
    bar->setValue(percent);
    timeLeft.progressed(elapsed.elapsed(), bytesDone, bytesTotal);
    lastDone = bytesDone;
    lastTotal = bytesTotal;
    // Each report, or the time without one, shows the estimate anew.
    quiet->start();
    // A negative value means there is no estimate yet, so only the percentage is shown.
    const qint64 left = timeLeft.secondsLeft();
    bar->setFormat(left < 0 ? tr("%1 %").arg(percent) : tr("%1 % · %2 left").arg(percent).arg(formatTimeLeft(left)));
}

void RunStatus::setFolder(const QString &path)
{
    sampleFolder = path;
}

void RunStatus::setWrittenFiles(const QList<WrittenFile> &files, const QList<CountedSample> &samples)
{
    written = files;
    counted = samples;
}

void RunStatus::showWrittenFiles()
{
    // For the input /data/a.vcf and the sample folder /out/a this gives /data/a.tsv.
    const QString table = QFileInfo(input).dir().filePath(QFileInfo(sampleFolder).fileName() + QStringLiteral(".tsv"));
    auto *dialog = new WrittenFilesDialog(written, counted, table, bar->window());
    dialog->setObjectName(QStringLiteral("writtenFiles"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &WrittenFilesDialog::showFilesClicked, this, &RunStatus::openFolder);
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
    dialog->open();
}

void RunStatus::forgetRun()
{
    // input stays, as setInput sets it separately.
    sampleFolder.clear();
    written.clear();
    counted.clear();
    link->setVisible(false);
}

void RunStatus::openFolder()
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(sampleFolder)))
        emit folderNotOpened(sampleFolder);
}

