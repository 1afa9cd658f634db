/*
 * Turns a run's results into table cells, tab-separated text and summary lines. resultTable()
 * picks one of three sets of columns for the whole table: sample stats, genotype counts, or
 * neither. Each row then gets as many cells as there are headings, blank ones where a file has no
 * numbers, and code that reads a row by column index relies on that. A cell carries its shown
 * text, its saved text and its sort value side by side.
 */
#include "writtentexts.h"

#include "runchoices.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

ResultCell nameCell(const QString &name)
{
    // The null number makes the cell sort as text.
    return {name, name, QVariant()};
}

ResultCell countCell(qint64 count)
{
    return {countText(count), QString::number(count), count};
}

// printf's rounding and decimals, as bcftools stats prints them.
ResultCell ratioCell(std::optional<double> value, int decimals)
{
    if (!value)
        return {};
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.*f", decimals, *value);
    const QString text = QString::fromLatin1(printed);
    // The number stays unrounded, so 2.001 and 2.004 both show as 2.00 but still sort apart.
    return {text, text, *value};
}

QString samplesText(const WrittenFile &file)
{
    QStringList names;
    for (const QByteArray &sample : file.samples)
        names.append(QString::fromUtf8(sample));
    return names.join(QStringLiteral(", "));
}

// A file's samples' numbers together: a group's file counts them all.
std::optional<SampleStats> fileStats(const WrittenFile &file, const QList<CountedSample> &samples)
{
    // No stats at all, rather than zeros, so that the row gets blank cells.
    if (file.countedSamples.isEmpty())
        return std::nullopt;
    SampleStats sum;
    // Each entry is an index into samples, so both lists must come from the same run.
    for (const int place : file.countedSamples) {
        const SampleStats &one = samples.at(place).stats;
        sum.het += one.het;
        sum.homAlt += one.homAlt;
        sum.missing += one.missing;
        sum.transitions += one.transitions;
        sum.transversions += one.transversions;
        sum.singletons += one.singletons;
        // Sum and count are added separately, which weights the mean by count: 30 over 3 and 20
        // over 1 give 50 / 4 = 12.5, not the 15 that averaging 10 and 20 would give.
        sum.depthSum += one.depthSum;
        sum.depthCount += one.depthCount;
    }
    return sum;
}

// As bcftools: in float, none without a transversion.
std::optional<double> tsTv(const SampleStats &stats)
{
    if (stats.transversions == 0)
        return std::nullopt;
    return double(float(stats.transitions) / float(stats.transversions));
}

// As bcftools: the unsigned sum over the count, in float; 0 without one.
double meanDepth(const SampleStats &stats)
{
    // Unlike ts/tv, a missing count gives a number, so the cell shows 0.0 and sorts as 0 instead
    // of staying blank.
    return stats.depthCount ? double(float(stats.depthSum) / float(stats.depthCount)) : 0.0;
}

QList<ResultCell> statsCells(const std::optional<SampleStats> &stats)
{
    // Six blank cells, one for each stats heading; the order below must match the headings in
    // resultTable().
    if (!stats)
        return QList<ResultCell>(6);
    return {countCell(stats->het),        countCell(stats->homAlt),     countCell(stats->missing),
            ratioCell(tsTv(*stats), 2),   countCell(stats->singletons), ratioCell(meanDepth(*stats), 1)};
}

QList<ResultCell> genotypeCells(const std::optional<GenotypeCounts> &counts)
{
    if (!counts)
        return QList<ResultCell>(4);
    return {countCell(counts->altLines), countCell(counts->het), countCell(counts->homAlt),
            countCell(counts->missing)};
}

// A tab or newline inside a name would start a new field or row in the saved file, so each becomes
// a space.
QString tsvField(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

ResultTable resultTable(const QList<WrittenFile> &files, const QList<CountedSample> &samples)
{
    ResultTable table;
    table.headings = QStringList{QStringLiteral("File"), QStringLiteral("Samples"), QStringLiteral("Data lines"),
                                 QStringLiteral("Index")};
    const bool stats = !samples.isEmpty();
    // Sample stats win over genotype counts. One file with genotype counts is enough to add their
    // columns; files without them get blanks.
    const bool genotypes = !stats
        && std::any_of(files.cbegin(), files.cend(), [](const WrittenFile &file) { return file.genotypes.has_value(); });
    const QStringList more = stats ? QStringList{QStringLiteral("Het"), QStringLiteral("Hom ALT"),
                                                 QStringLiteral("Missing"), QStringLiteral("Ts/Tv"),
                                                 QStringLiteral("Singletons"), QStringLiteral("Mean depth")}
        : genotypes ? QStringList{QStringLiteral("Lines with ALT"), QStringLiteral("Het"), QStringLiteral("Hom ALT"),
                                  QStringLiteral("Missing")}
                    : QStringList();
    if (stats) {
        // Runs before the headings are extended, so their size is still 4 and the six measures
        // become columns 4 to 9. With genotype counts the list stays empty, and the dialog hides
        // its chart.
        for (int column = 0; column < more.size(); ++column)
            table.measureColumns.append(int(table.headings.size()) + column);
    }
    table.headings += more;
    for (const WrittenFile &file : files) {
        QList<ResultCell> row{nameCell(QFile::decodeName(file.name)), nameCell(samplesText(file)),
                              countCell(file.dataLines), nameCell(QFile::decodeName(file.indexName))};
        if (stats)
            row += statsCells(fileStats(file, samples));
        else if (genotypes)
            row += genotypeCells(file.genotypes);
        table.rows.append(row);
    }
    return table;
}

QByteArray resultTableTsv(const ResultTable &table)
{
    QStringList lines{table.headings.join(QLatin1Char('\t'))};
    for (const QList<ResultCell> &row : table.rows) {
        QStringList fields;
        for (const ResultCell &cell : row)
            fields.append(tsvField(cell.tsvText));
        lines.append(fields.join(QLatin1Char('\t')));
    }
    // The last line ends in a newline too, so a table without rows is saved as one complete
    // heading line.
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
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
    // Only a total of exactly 1 takes the singular; 0 reads as "lines".
    return QStringLiteral("%1, %2 data %3 in all")
        .arg(writtenFilesText(files.size()), countText(lines),
             lines == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
}
