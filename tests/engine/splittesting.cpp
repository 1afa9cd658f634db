#include "splittesting.h"

#include "memoryfilesystem.h"
#include "splitjob.h"
#include "worker.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

static QList<QByteArray> fileNames(const QByteArray &directory)
{
    QList<QByteArray> names;
    if (DIR *listing = opendir(directory.constData())) {
        while (const dirent *entry = readdir(listing)) {
            const QByteArray name = entry->d_name;
            if (name != "." && name != "..")
                names.append(name);
        }
        closedir(listing);
    }
    return names;
}

FileContents readDirectory(const QString &path)
{
    FileContents contents;
    const QByteArray directory = QFile::encodeName(path) + '/';
    for (const QByteArray &name : fileNames(QFile::encodeName(path))) {
        const int fd = open((directory + name).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle))
            contents.insert(name, file.readAll());
    }
    return contents;
}

void removeDirectory(const QString &path)
{
    const QByteArray directory = QFile::encodeName(path);
    for (const QByteArray &name : fileNames(directory))
        unlink((directory + '/' + name).constData());
    rmdir(directory.constData());
}

QStringList runWorker(const QString &input, const QString &outputDirectory)
{
    QStringList messages;
    Worker worker;
    worker.setFileName(input);
    worker.setOutputDirectory(QFile::encodeName(outputDirectory));
    QObject::connect(&worker, &Worker::sendProgressMsg,
                     [&messages](const QString &message) { messages.append(message); });
    worker.process();
    return messages;
}

QStringList runInMemory(MemoryFileSystem &fileSystem, const QByteArray &input, SplitSettings settings)
{
    QStringList messages;
    fileSystem.files.insert("/mem/in.vcf", input);
    settings.fileSystem = &fileSystem;
    SplitReport report;
    report.message = [&messages](const QString &message) { messages.append(message); };
    report.stopRequested = [] { return false; };
    splitVcf("/mem/in.vcf", QByteArray(), report, SplitOptions(), settings);
    return messages;
}

QByteArray makeVcf(const QStringList &samples, int lines)
{
    QByteArray vcf = "##fileformat=VCFv4.2\n##source=test\n"
                     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    for (const QString &sample : samples)
        vcf += '\t' + sample.toUtf8();
    vcf += '\n';
    for (int line = 1; line <= lines; ++line) {
        vcf += "20\t" + QByteArray::number(line * 10) + "\trs" + QByteArray::number(line)
            + "\tA\tG\t50\tPASS\tDP=" + QByteArray::number(line % 97) + "\tGT:DP";
        for (int sample = 0; sample < samples.size(); ++sample)
            vcf += "\t" + QByteArray::number((line + sample) % 2) + "|0:" + QByteArray::number(sample);
        vcf += '\n';
    }
    return vcf;
}

QStringList sampleNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')));
    return names;
}
