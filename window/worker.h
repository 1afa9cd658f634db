#ifndef WORKER_H
#define WORKER_H

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include "split.h"

struct OutcomeText;

// One split run for the window: runs splitVcf() on the thread it lives on and
// tells of it by signals, the outcome in the user's words.
class Worker : public QObject
{
    Q_OBJECT

public:
    Worker();
    ~Worker() override;

    void setFileName(const QString &name);
    // Write into this directory (created by the run, one level, must not exist)
    // instead of the candidates beside the input.
    void setOutputDirectory(const QByteArray &path);
    // What the sample files are and what goes into them: the request's parts
    // but its paths, which the setters above give; the defaults as
    // SplitRequest has them (the window's).
    void setRequest(const SplitRequest &request);
    void requestStop();
    // Stops as requestStop() does, and the run then ends telling where the
    // stop left the files ("Stopped: ...") in place of "Done".
    void requestReportedStop();

signals:
    void finished();
    void sendProgressMsg(const QString &message);
    // How far the run is: bytes of the input file done over its size (its
    // compressed bytes for a compressed file). Rises once to bytesTotal, about
    // ten times a second at most; not sent for an input of unknown size.
    void progressed(qint64 bytesDone, qint64 bytesTotal);
    // The folder the run writes into, as soon as it exists (bytes, as the
    // file system names it).
    void sampleFolderCreated(const QByteArray &path);
    // Right after a failure message: "PATH: REASON".
    void sendFailureDetail(const QString &detail);
    // After the failure's messages: no folder beside the input could be
    // made, so the run needs one chosen elsewhere.
    void otherFolderNeeded();
    // A warning ("Not indexed: ...", "Note: ...") and what to do about it
    // (empty when nothing), sent just before the warning as a message.
    void sendWarning(const QString &warning, const QString &nextStep);
    // Where a reported stop left the files, sent just before the same text
    // as the run's last message.
    void sendStopReport(const QString &report);
    // The run ended keeping its files (done, or stopped with each file
    // complete); sent before finished().
    void filesKept();
    // What each file holds, as the run ended (done or stopped), and its
    // samples' stats where the run counted them; sent before finished()
    // when the run tells it.
    void filesWritten(const QList<WrittenFile> &files, const QList<CountedSample> &samples);

public slots:
    void process();

private:
    class Observer;

    void splitFile();
    void tell(const OutcomeText &text);
    bool isStopRequested();
    bool isStopReported();

    bool stopRequested;
    bool stopReported;
    QMutex mutex;
    QByteArray filePath;
    QByteArray outputDirectory;
    SplitRequest request;
};

#endif // WORKER_H
