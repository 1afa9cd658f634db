#ifndef RUNSTATUS_H
#define RUNSTATUS_H

#include "split.h"
#include "timeleft.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;
class QProgressBar;
class QStatusBar;
class QToolButton;

// The run's place in the window's status bar: while it runs, a bar with the
// share done and, once it can be told, the time left, and a Stop button;
// after a run that kept its files, a link that opens their folder and, once
// the run tells them, one to what each file holds.
class RunStatus : public QObject
{
    Q_OBJECT

public:
    explicit RunStatus(QStatusBar *statusBar);

    void runStarted();
    // The stop is asked for; the run ends when the worker has seen it.
    void runStopping();
    void runEnded(bool done);
    // A new input: the last run's folder is no longer the one at hand.
    void forgetRun();
    // The run's input: the results' table is first saved beside it.
    void setInput(const QString &path) { input = path; }

    QProgressBar *progressBar() const { return bar; }
    QLabel *folderLink() const { return link; }
    QToolButton *stopButton() const { return stop; }
    QString folder() const { return sampleFolder; }
    const QList<WrittenFile> &writtenFiles() const { return written; }
    const QList<CountedSample> &countedSamples() const { return counted; }

public slots:
    void showProgress(qint64 bytesDone, qint64 bytesTotal);
    void setFolder(const QString &path);
    // samples: each file's samples' stats, where the run counted them.
    void setWrittenFiles(const QList<WrittenFile> &files, const QList<CountedSample> &samples = {});
    // What each file of the last run holds, with a button to their folder.
    void showWrittenFiles();

signals:
    void stopClicked();
    // No program took the request to show the folder.
    void folderNotOpened(const QString &folder);

private:
    void openFolder();

    QProgressBar *bar;
    QLabel *link;
    QToolButton *stop;
    QString sampleFolder;
    QList<WrittenFile> written;
    QList<CountedSample> counted;
    QString input;
    QElapsedTimer elapsed;
    TimeLeft timeLeft;
    // Runs between reports: a run that tells nothing for a while is slower
    // than its last estimate said.
    QTimer *quiet;
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
};

#endif // RUNSTATUS_H
