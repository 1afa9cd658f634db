#ifndef SAMPLENAMES_H
#define SAMPLENAMES_H

#include "failure.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

class QThread;

// Reads an input's sample names (its column line's fields 10 onwards) on a
// thread of its own, and only its header, so a large input never keeps the
// window waiting. A pipe is not read: its lines belong to the run.
class SampleNamesReader : public QObject
{
    Q_OBJECT

public:
    explicit SampleNamesReader(QObject *parent = nullptr);
    // Stops a read still going and waits for it.
    ~SampleNamesReader() override;

    // False, reading nothing, when path names no regular file; a second
    // read while one is going is left out.
    bool read(const QString &path);

signals:
    // failure is the engine's when the names could not be read.
    void namesRead(const QStringList &names, const Failure &failure);

private:
    void finish(const QStringList &names, const Failure &failure);

    QThread *thread = nullptr;
    std::atomic_bool stop{false};
};

#endif // SAMPLENAMES_H
