#include "warningtexts.h"

#include "notindexedtexts.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Characters that print as nothing or as a plain space: control and format
// characters (zero-width spaces, a byte-order mark) and spaces other than
// the plain one (a non-breaking space).
bool hidesOnScreen(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Separator_Space:
        return c != QLatin1Char(' ');
    default:
        return false;
    }
}

// "Note: no contig chr20 in the input (it has 20, 21, 22, X, Y)"
QString absentContigsText(const SplitOutcome &outcome)
{
    constexpr int shown = 10;
    const auto names = [](const QList<QByteArray> &list) {
        QStringList texts;
        for (const QByteArray &name : list)
            texts.append(QString::fromUtf8(name));
        return texts;
    };
    const QList<QByteArray> &held = outcome.inputContigs;
    QString has = held.isEmpty() ? QStringLiteral("none") : names(held.mid(0, shown)).join(QStringLiteral(", "));
    if (held.size() > shown)
        has += QStringLiteral(" and %1 more").arg(held.size() - shown);
    return QStringLiteral("Note: no %1 %2 in the input (it has %3)")
        .arg(outcome.absentContigs.size() == 1 ? QStringLiteral("contig") : QStringLiteral("contigs"),
             names(outcome.absentContigs).join(QStringLiteral(", ")), has);
}

} // namespace

// A name as the user can see it: quoted when empty, when spaces at its ends
// would otherwise be lost on screen, or when it holds a character that hides.
QString shownName(const QByteArray &name)
{
    // fromUtf8() would drop a leading byte-order mark unseen.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder(name);
    const bool plain = !text.isEmpty() && !text.front().isSpace() && !text.back().isSpace()
        && std::none_of(text.cbegin(), text.cend(), hidesOnScreen);
    return plain ? text : QLatin1Char('"') + text + QLatin1Char('"');
}

// "Note: no sample NA0001 in the input; left out", of --force-samples.
QString unknownSamplesText(const QList<QByteArray> &unknown)
{
    constexpr int shown = 10;
    QStringList names;
    for (const QByteArray &name : unknown.mid(0, shown))
        names.append(shownName(name));
    QString listed = names.join(QStringLiteral(", "));
    if (unknown.size() > shown)
        listed += QStringLiteral(" and %1 more").arg(unknown.size() - shown);
    return QStringLiteral("Note: no %1 %2 in the input; left out")
        .arg(unknown.size() == 1 ? QStringLiteral("sample") : QStringLiteral("samples"), listed);
}

QStringList warningTexts(const SplitOutcome &outcome)
{
    using Kind = SplitOutcome::NotIndexed::Kind;
    QStringList texts;
    // A stop's own line tells that no index was kept.
    if (outcome.notIndexed.kind != Kind::None && outcome.notIndexed.kind != Kind::Stopped)
        texts.append(notIndexedText(outcome.notIndexed));
    if (!outcome.unknownSamples.isEmpty())
        texts.append(unknownSamplesText(outcome.unknownSamples));
    for (const auto &[input, index] : outcome.unfitIndexes) {
        texts.append(QStringLiteral("Note: the index %1 does not fit %2; %2 was read whole")
                         .arg(QFile::decodeName(index), QFile::decodeName(input)));
    }
    if (!outcome.absentContigs.isEmpty())
        texts.append(absentContigsText(outcome));
    if (!outcome.filterCommaLists.isEmpty()) {
        QStringList comparisons;
        for (const QByteArray &comparison : outcome.filterCommaLists)
            comparisons.append(QString::fromUtf8(comparison));
        texts.append(QStringLiteral("Note: the filter reads a comma in a text as \"or\", as bcftools does: ")
                     + comparisons.join(QStringLiteral(", ")));
    }
    if (!outcome.absentKeptTags.isEmpty()) {
        QStringList tags;
        for (const QByteArray &tag : outcome.absentKeptTags)
            tags.append(QString::fromUtf8(tag));
        texts.append(QStringLiteral("Note: -k names tags the header does not define: ") + tags.join(QStringLiteral(", ")));
    }
    if (outcome.raggedLines > 0) {
        // With several inputs, the line of the one it lies in, counted from 1.
        const QString input = outcome.firstRaggedInput > 0
            ? QStringLiteral(" of input %1").arg(outcome.firstRaggedInput + 1) : QString();
        texts.append(QStringLiteral("Note: %1 data lines do not have one field per sample; the first is line %2%3")
                         .arg(outcome.raggedLines)
                         .arg(outcome.firstRaggedLine)
                         .arg(input));
    }
    return texts;
}

