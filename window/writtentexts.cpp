#include "writtentexts.h"

#include "runchoices.h"

#include <QFile>

#include <algorithm>

namespace {

QString nameText(const QByteArray &name)
{
    return QFile::decodeName(name);
}

} // namespace

bool hasGenotypeCounts(const QList<WrittenFile> &files)
{
    return std::any_of(files.cbegin(), files.cend(), [](const WrittenFile &file) { return file.genotypes.has_value(); });
}

QStringList writtenFileHeadings(bool genotypes)
{
    QStringList headings{QStringLiteral("File"), QStringLiteral("Samples"), QStringLiteral("Data lines"),
                         QStringLiteral("Index")};
    if (genotypes)
        headings << QStringLiteral("Lines with ALT") << QStringLiteral("Het") << QStringLiteral("Hom ALT")
                 << QStringLiteral("Missing");
    return headings;
}

QStringList writtenFileCells(const WrittenFile &file, bool genotypes)
{
    QStringList samples;
    for (const QByteArray &sample : file.samples)
        samples.append(QString::fromUtf8(sample));
    QStringList cells{nameText(file.name), samples.join(QStringLiteral(", ")), countText(file.dataLines),
                      nameText(file.indexName)};
    if (!genotypes)
        return cells;
    if (!file.genotypes) {
        cells << QString() << QString() << QString() << QString();
        return cells;
    }
    const GenotypeCounts &counts = *file.genotypes;
    cells << countText(counts.altLines) << countText(counts.het) << countText(counts.homAlt)
          << countText(counts.missing);
    return cells;
}

QString writtenFilesText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(countText(count));
}

QString writtenTotalsText(const QList<WrittenFile> &files)
{
    qint64 lines = 0;
    for (const WrittenFile &file : files)
        lines += file.dataLines;
    return QStringLiteral("%1, %2 data %3 in all")
        .arg(writtenFilesText(files.size()), countText(lines),
             lines == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
}
