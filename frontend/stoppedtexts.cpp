// The sentence that ends a stopped run: what its files hold.
#include "splittexts.h"

namespace {

// Where the lines a stop counted lie: " in the regions", " outside the
// targets", " in the regions and in the targets".
QString countedLinesPlace(const SplitOutcome &outcome)
{
    QStringList places;
    if (outcome.linesInRegions)
        places.append(QStringLiteral("in the regions"));
    if (outcome.linesInTargets)
        places.append(outcome.targetsExcluded ? QStringLiteral("outside the targets") : QStringLiteral("in the targets"));
    return places.isEmpty() ? QString() : ' ' + places.join(QStringLiteral(" and "));
}

// What a stop left in the files it cut short: "the first 5000 data lines",
// "... in the regions", "what --alt-only keeps of ...", "what -i keeps of
// ...": each file holds only what its own choosers let through.
QString heldLinesText(const SplitOutcome &outcome, qint64 lines)
{
    QString text = QStringLiteral("the first %1 data lines").arg(lines) + countedLinesPlace(outcome);
    QStringList keepers;
    if (outcome.altOnly)
        keepers.append(QStringLiteral("--alt-only"));
    if (outcome.filtered)
        keepers.append(outcome.filterExcludes ? QStringLiteral("-e") : QStringLiteral("-i"));
    if (!keepers.isEmpty())
        text.prepend(QStringLiteral("what %1 %2 of ")
                         .arg(keepers.join(QStringLiteral(" and ")),
                              keepers.size() == 1 ? QStringLiteral("keeps") : QStringLiteral("keep")));
    return text;
}

} // namespace

QString stoppedText(const SplitOutcome &outcome)
{
    if (outcome.directory.isEmpty())
        return QStringLiteral("Stopped: no files were made");
    // The summary written after the stop counts what the files hold.
    if (!outcome.summaryName.isEmpty()) {
        SplitOutcome withoutSummary = outcome;
        withoutSummary.summaryName.clear();
        return stoppedText(withoutSummary) + QStringLiteral("; ") + QString::fromUtf8(outcome.summaryName)
            + QStringLiteral(" counts what they hold");
    }
    const int complete = outcome.completeFiles;
    // Files that a stop left at their first line hold no data line either.
    const int partial = outcome.partialLines > 0 ? outcome.partialFiles : 0;
    const int empty = outcome.emptyFiles + outcome.partialFiles - partial;
    const QString heldLines = heldLinesText(outcome, partial > 0 ? outcome.partialLines : 0);
    if (partial == 0 && empty == 0) {
        if (outcome.notIndexed.kind == SplitOutcome::NotIndexed::Kind::Stopped)
            return QStringLiteral("Stopped: the files are complete; no indexes were kept");
        const bool indexed = outcome.notIndexed.kind == SplitOutcome::NotIndexed::Kind::None
            && !outcome.indexPaths.isEmpty();
        return indexed ? QStringLiteral("Stopped: the files and their indexes are complete")
                       : QStringLiteral("Stopped: the files are complete");
    }
    if (complete == 0 && (partial == 0 || empty == 0))
        return QStringLiteral("Stopped: the files hold ") + heldLines;
    // "15 files are complete, 15 hold the first 9776 data lines, 70 hold none"
    QStringList parts;
    const auto add = [&parts](int count, const char *one, const char *many) {
        if (count == 0)
            return;
        const QString noun = parts.isEmpty() ? QString::fromLatin1(count == 1 ? " file " : " files ") : QStringLiteral(" ");
        parts.append(QString::number(count) + noun + QString::fromLatin1(count == 1 ? one : many));
    };
    add(complete, "is complete", "are complete");
    add(partial, "holds ", "hold ");
    if (partial > 0)
        parts.last() += heldLines;
    add(empty, "holds none", "hold none");
    return QStringLiteral("Stopped: ") + parts.join(QStringLiteral(", "));
}
