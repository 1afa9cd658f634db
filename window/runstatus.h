#ifndef RUNSTATUS_H
#define RUNSTATUS_H

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QLabel;
class QProgressBar;
class QStatusBar;

// The run's place in the window's status bar: while it runs, a bar with the
// share done and, once it can be told, the time left; after a run that ended
// with "Done", a link that opens the folder of the files.
class RunStatus : public QObject
{
    Q_OBJECT

public:
    explicit RunStatus(QStatusBar *statusBar);

    void runStarted();
    void runEnded(bool done);

    QProgressBar *progressBar() const { return bar; }
    QLabel *folderLink() const { return link; }
    QString folder() const { return sampleFolder; }

public slots:
    void showProgress(qint64 bytesDone, qint64 bytesTotal);
    void setFolder(const QString &path);

private:
    void openFolder() const;

    QProgressBar *bar;
    QLabel *link;
    QString sampleFolder;
    QElapsedTimer elapsed;
};

#endif // RUNSTATUS_H
