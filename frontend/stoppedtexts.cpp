// The sentence that ends a stopped run: what its files hold.
#include "splittexts.h"

#include "runstats.h"

#include <QDateTime>

namespace {

// Where the lines a stop counted lie: " in the regions", " outside the
// targets", " in the regions and in the targets".
QString countedLinesPlace(const LineChoice &lines)
{
    QStringList places;
    if (lines.selectRegions)
        places.append(QStringLiteral("in the regions"));
    if (lines.selectTargets)
        places.append(lines.excludeTargets ? QStringLiteral("outside the targets") : QStringLiteral("in the targets"));
    return places.isEmpty() ? QString() : ' ' + places.join(QStringLiteral(" and "));
}

// What a stop left in the files it cut short: "the first 5000 data lines",
// "... in the regions", "what --alt-only keeps of ...", "what -i keeps of
// ...": each file holds only what its own choosers let through.
QString heldLinesText(const LineChoice &lines, qint64 count)
{
    QString text = QStringLiteral("the first %1 data lines").arg(count) + countedLinesPlace(lines);
    QStringList keepers;
    if (lines.altOnly)
        keepers.append(QStringLiteral("--alt-only"));
    if (!lines.filter.isEmpty())
        keepers.append(lines.excludeFilter ? QStringLiteral("-e") : QStringLiteral("-i"));
    if (!keepers.isEmpty())
        text.prepend(QStringLiteral("what %1 %2 of ")
                         .arg(keepers.join(QStringLiteral(" and ")),
                              keepers.size() == 1 ? QStringLiteral("keeps") : QStringLiteral("keep")));
    return text;
}

// "15 files are complete, 15 hold the first 9776 data lines, 70 hold none"
QString eachKindCounted(const LineChoice &lines, const SplitOutcome &outcome)
{
    const FilesAtStop &files = outcome.atStop;
    QStringList parts;
    const auto add = [&parts](int count, const char *one, const char *many) {
        if (count == 0)
            return;
        const QString noun = parts.isEmpty() ? QString::fromLatin1(count == 1 ? " file " : " files ") : QStringLiteral(" ");
        parts.append(QString::number(count) + noun + QString::fromLatin1(count == 1 ? one : many));
    };
    add(files.complete, "is complete", "are complete");
    add(files.partial, "holds ", "hold ");
    if (files.partial > 0)
        parts.last() += heldLinesText(lines, files.partialLines);
    add(files.empty, "holds none", "hold none");
    return parts.join(QStringLiteral(", "));
}

// A stop that cut files short came before any index was made.
QString cutShortText(const LineChoice &lines, const SplitOutcome &outcome)
{
    const FilesAtStop &files = outcome.atStop;
    QString text = files.complete == 0 && (files.partial == 0 || files.empty == 0)
        ? QStringLiteral("the files hold ") + heldLinesText(lines, files.partialLines)
        : eachKindCounted(lines, outcome);
    if (outcome.notIndexed.kind == SplitOutcome::NotIndexed::Kind::Stopped)
        text += QStringLiteral("; no indexes were made");
    return text;
}

QString completeText(const SplitOutcome &outcome)
{
    using Kind = SplitOutcome::NotIndexed::Kind;
    if (outcome.notIndexed.kind == Kind::Stopped)
        return QStringLiteral("the files are complete; no indexes were kept");
    const bool indexed = outcome.notIndexed.kind == Kind::None && !outcome.indexPaths.isEmpty();
    return indexed ? QStringLiteral("the files and their indexes are complete")
                   : QStringLiteral("the files are complete");
}

} // namespace

QString stoppedText(const SplitRequest &request, const SplitOutcome &outcome)
{
    if (outcome.directory.isEmpty())
        return QStringLiteral("Stopped: no files were made");
    const FilesAtStop &files = outcome.atStop;
    QString text = QStringLiteral("Stopped: ")
        + (files.partial == 0 && files.empty == 0 ? completeText(outcome) : cutShortText(request.lines, outcome));
    // The summary written after the stop counts what the files hold.
    if (!outcome.summaryName.isEmpty())
        text += QStringLiteral("; ") + QString::fromUtf8(outcome.summaryName) + QStringLiteral(" counts what they hold");
    // Stats of part of the input would pass for the whole: none is written.
    if (request.report.writeStats && outcome.statsName.isEmpty())
        text += QStringLiteral("; no ") + QString::fromLatin1(statsFileName) + QStringLiteral(" was written");
    return text;
}

QByteArray stopNoteText(const SplitRequest &request, const SplitOutcome &outcome)
{
    const QString when = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    return (QStringLiteral("The run that wrote this folder was stopped at %1.\n").arg(when) + stoppedText(request, outcome)
            + '\n')
        .toUtf8();
}
