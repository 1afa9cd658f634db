#ifndef WORKER_H
#define WORKER_H

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include "splitjob.h"

// One split run: reads a multi-sample VCF and writes one VCF per sample into a
// new directory beside it. Lives on a worker thread of its own; its signals are
// its whole contract with the window and the command line.
class Worker : public QObject
{
    Q_OBJECT

public:
    Worker();
    ~Worker() override;

    void setFileName(const QString &name);
    // The input path as the file system takes it, any bytes.
    void setFilePath(const QByteArray &path);
    // Write into this directory (created by the run, one level, must not exist)
    // instead of the candidates beside the input.
    void setOutputDirectory(const QByteArray &path);
    // What the sample files are and what goes into them; the defaults as
    // SplitOptions has them (the window's).
    void setOptions(const SplitOptions &runOptions);
    void requestStop();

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
    // A stop ended the run: every file holds at least the first dataLines
    // data lines. Sent before the last message ("Done").
    void stoppedAfter(qint64 dataLines);

public slots:
    void process();

private:
    void splitFile();
    bool isStopRequested();

    QString fileName;
    bool stopRequested;
    QMutex mutex;
    QByteArray filePath;
    QByteArray outputDirectory;
    SplitOptions options;
};

#endif // WORKER_H
