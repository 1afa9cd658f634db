#include "samplenames.h"

#include "header.h"
#include "inputopener.h"
#include "linereader.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

int readNames(const QByteArray &path, const std::atomic_bool &stop, QStringList &names)
{
    int error = 0;
    std::unique_ptr<ByteSource> source =
        openSource(FileSystem::real(), path, [&stop] { return stop.load(); }, error);
    if (!source)
        return error;
    LineReader input(std::move(source));
    HeaderReader header;
    const char *line = nullptr;
    size_t size = 0;
    while (!stop && input.nextLine(line, size)) {
        // A data line: the header ended without a column line.
        if (size == 0 || line[0] != '#')
            return SampleNamesReader::noColumnLine;
        if (header.take(line, size)) {
            for (const QByteArray &name : header.sampleNames())
                names.append(QString::fromUtf8(name));
            return 0;
        }
    }
    return input.failed() ? input.errorCode() : SampleNamesReader::noColumnLine;
}

} // namespace

SampleNamesReader::SampleNamesReader(QObject *parent) : QObject(parent) {}

SampleNamesReader::~SampleNamesReader()
{
    stop = true;
    if (thread) {
        thread->wait();
        delete thread;
    }
}

void SampleNamesReader::read(const QString &path)
{
    if (thread)
        return;
    if (!QFileInfo(path).isFile()) {
        emit namesRead(QStringList(), notAFile);
        return;
    }
    const QByteArray bytes = QFile::encodeName(path);
    thread = QThread::create([this, bytes] {
        QStringList names;
        const int error = readNames(bytes, stop, names);
        QMetaObject::invokeMethod(this, [this, names, error] { finish(names, error); }, Qt::QueuedConnection);
    });
    thread->start();
}

void SampleNamesReader::finish(const QStringList &names, int error)
{
    thread->wait();
    delete thread;
    thread = nullptr;
    emit namesRead(names, error);
}
