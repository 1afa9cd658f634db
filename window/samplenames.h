#ifndef SAMPLENAMES_H
#define SAMPLENAMES_H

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

    void read(const QString &path);

    // The header ends without a column line (before a data line, or at the
    // input's end): error is this; otherwise an errno code or ReadFault.
    static constexpr int noColumnLine = -1;
    static constexpr int notAFile = -2;

signals:
    // error is 0 when the names were read.
    void namesRead(const QStringList &names, int error);

private:
    void finish(const QStringList &names, int error);

    QThread *thread = nullptr;
    std::atomic_bool stop{false};
};

#endif // SAMPLENAMES_H
