#include "runstatus.h"

#include <QDesktopServices>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QUrl>

namespace {

// Before this, an estimate of the time left swings too much to be shown.
constexpr qint64 estimateAfterMilliseconds = 1000;

} // namespace

RunStatus::RunStatus(QStatusBar *statusBar)
    : QObject(statusBar)
    , bar(new QProgressBar(statusBar))
    , link(new QLabel(statusBar))
{
    bar->setObjectName(QStringLiteral("runProgress"));
    bar->setMinimumWidth(220);
    bar->setVisible(false);
    link->setObjectName(QStringLiteral("showFiles"));
    link->setText(QStringLiteral("<a href=\"folder\">%1</a>").arg(tr("Show files")));
    link->setVisible(false);
    connect(link, &QLabel::linkActivated, this, [this] { openFolder(); });
    statusBar->addPermanentWidget(link);
    statusBar->addPermanentWidget(bar);
}

// A busy bar until the first share arrives, or for the whole run when the
// input's size is unknown (a pipe).
void RunStatus::runStarted()
{
    sampleFolder.clear();
    link->setVisible(false);
    bar->setRange(0, 0);
    bar->setFormat(QString());
    bar->setVisible(true);
    elapsed.start();
}

void RunStatus::runEnded(bool done)
{
    bar->setVisible(false);
    link->setToolTip(sampleFolder);
    link->setVisible(done && !sampleFolder.isEmpty());
}

void RunStatus::showProgress(qint64 bytesDone, qint64 bytesTotal)
{
    if (bytesTotal <= 0)
        return;
    const int percent = int(bytesDone * 100 / bytesTotal);
    bar->setRange(0, 100);
    bar->setValue(percent);
    const qint64 spent = elapsed.elapsed();
    if (bytesDone <= 0 || spent < estimateAfterMilliseconds) {
        bar->setFormat(tr("%1 %").arg(percent));
        return;
    }
    const qint64 secondsLeft = (spent * (bytesTotal - bytesDone) / bytesDone + 999) / 1000;
    bar->setFormat(tr("%1 % · %2 left").arg(percent).arg(formatTimeLeft(secondsLeft)));
}

void RunStatus::setFolder(const QString &path)
{
    sampleFolder = path;
}

void RunStatus::openFolder() const
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(sampleFolder));
}

QString formatTimeLeft(qint64 seconds)
{
    const QChar zero(u'0');
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, zero).arg(seconds % 60, 2, 10, zero);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, zero);
}
