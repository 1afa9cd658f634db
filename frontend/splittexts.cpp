/*
 * Turns a run's outcome into the ordered messages a person reads. outcomeTexts branches on the
 * status: a failed run gets a headline from failureMessage, perhaps a detail line naming the path
 * with failureReason, and perhaps advice to choose a folder; any other run gets its warnings and
 * then how it ended. What Failure's subject, path, count and code mean depends on its kind, so
 * each case reads them in its own way. The functions keep no state between calls apart from one
 * compiled pattern.
 */
#include "splittexts.h"

#include "filtertexts.h"
#include "foldertexts.h"
#include "notindexedtexts.h"
#include "warningtexts.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {

// strerror answers in the locale's encoding, hence fromLocal8Bit rather than fromUtf8.
QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// One code carries either a reason of the program's own or an errno value, and whatever is not
// listed is taken as errno. The listed constants must therefore stay clear of errno numbers, and a
// new one without a case here would be told as an unrelated system error.
QString readFailureReason(int code)
{
    switch (code) {
    case InputChanged:
        return QStringLiteral("the input changed during the run");
    case CompressedDataCorrupt:
        return QStringLiteral("the compressed data is corrupt");
    case CompressedDataTruncated:
        return QStringLiteral("the compressed data ends too early (the file is truncated)");
    case DataAfterCompressedData:
        return QStringLiteral("unexpected data after the compressed data");
    case InputEndsInsideLine:
        return QStringLiteral("the input ends inside a line (the file is truncated)");
    default:
        return systemReason(code);
    }
}

// " (nearest: A, B)", or nothing when no name is near.
QString nearestNamesText(const QList<QByteArray> &names)
{
    if (names.isEmpty())
        return QString();
    QStringList shown;
    for (const QByteArray &name : names)
        shown.append(shownName(name));
    // The leading space lets callers append the result to a finished message without checking
    // whether there were any names.
    return QStringLiteral(" (nearest: ") + shown.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// A path as a shell takes it back: quoted when it holds anything but plain
// name characters.
QString shellWord(const QByteArray &path)
{
    const QString text = QFile::decodeName(path);
    // Compiled once and kept. A space, $, *, ~, a quote or a letter outside ASCII fails the match
    // and leads to quoting; so does an empty path, which becomes ''.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+:@%=,-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    // Within single quotes a shell takes everything literally except the quote itself, so each one
    // closes the string, adds an escaped quote and opens it again: it's.vcf becomes 'it'\''s.vcf'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// Lines out of order are what sorting mends; the other reasons need the
// input itself changed.
bool sortingMends(const SplitOutcome::NotIndexed &notIndexed)
{
    using Kind = TabixCheck::Problem::Kind;
    // problem is looked at only for LinesNotIndexable; for the other kind the cause is an error
    // code and sorting would be no answer.
    return notIndexed.kind == SplitOutcome::NotIndexed::Kind::LinesNotIndexable
        && (notIndexed.problem.kind == Kind::PositionsNotSorted || notIndexed.problem.kind == Kind::ContigLinesApart);
}

// "WHAT: SAMPLE for FILE", of a line of the groups file.
QString groupFileFaultText(const char *what, const Failure &failure)
{
    // Here path is the file name as the groups file gives it, so it is decoded as UTF-8 text like
    // the sample, not as a path on disk.
    return QLatin1String(what) + QStringLiteral(": ") + QString::fromUtf8(failure.subject) + QStringLiteral(" for ")
        + QString::fromUtf8(failure.path);
}

// Which line htslib would not write as BCF, and why.
QString bcfRefusalText(const Failure &failure)
{
    const QString start = QStringLiteral("Unable to write BCF: ");
    // The two header refusals are answered first because they concern no single line; past this
    // point subject is read as a contig and count as a position.
    if (failure.code == BcfHeaderRefused)
        return start + QStringLiteral("htslib refuses the VCF header");
    if (failure.code == BcfNoContigLines)
        return start + QStringLiteral("the header has no ##contig lines; add them, or write VCF (-O z)");
    // With several inputs, the one the line is in.
    const QString input =
        failure.path.isEmpty() ? QString() : QStringLiteral("in ") + QFile::decodeName(failure.path) + QLatin1Char(' ');
    // The input ends in a space of its own, so the reason follows directly with one input or
    // several: "the line at 2:500 names a contig..." or "the line at 2:500 in b.vcf names a
    // contig...".
    const QString line = QStringLiteral("the line at %1:%2 ").arg(shownName(failure.subject)).arg(failure.count) + input;
    switch (failure.code) {
    case BcfContigUndeclared:
        return start + line + QStringLiteral("names a contig without a ##contig header line");
    case BcfTagUndefined:
        return start + line + QStringLiteral("has a FILTER, INFO or FORMAT tag without a header line");
    case BcfPositionTooLarge:
        return start + line + QStringLiteral("has a position past 2147483647, which BCF cannot hold: write VCF (-O z)");
    case BcfIntegerOutOfRange:
        return start + line
            + QStringLiteral("has an Integer outside -2147483640 to 2147483647, which BCF cannot hold: write VCF (-O z)");
    default:
        return start + line + QStringLiteral("holds values BCF cannot encode");
    }
}

// The headline of a failure, without the path in most cases; failureDetailText adds that. The
// switch has no default, so a compiler that checks switches over enums can point out a new kind
// without a case, which would otherwise yield an empty headline.
QString failureMessage(const Failure &failure)
{
    using Kind = Failure::Kind;
    switch (failure.kind) {
    case Kind::None:
        break;
    case Kind::OpenInput:
        return QStringLiteral("Unable to open file");
    case Kind::ReadInput:
        return QStringLiteral("Read error: ") + readFailureReason(failure.code);
    // Both kinds share one headline; failureReason tells them apart in the detail line.
    case Kind::NoColumnLine:
    case Kind::TooFewSamples:
        return QStringLiteral("Multi-sample VCF not found");
    case Kind::SampleNotFound:
        return QStringLiteral("Sample not found: ") + shownName(failure.subject) + nearestNamesText(failure.nearest);
    case Kind::NoSamplesChosen:
        return QStringLiteral("No samples chosen");
    case Kind::NameUsedTwice:
        return QStringLiteral("Output name used twice: ") + QString::fromUtf8(failure.subject);
    case Kind::SampleListedTwice:
        return groupFileFaultText("Sample listed twice for one file", failure);
    case Kind::SampleRenamedTwice:
        return groupFileFaultText("Two names for one sample in one file", failure);
    case Kind::ColumnNameTwice:
        return groupFileFaultText("One name for two samples in one file", failure);
    case Kind::FilterTag:
        // A count other than zero means the tag is declared as both kinds, zero as neither. The +
        // binds tighter than the ?:, so near names are added only to the second text. The one arg
        // call fills both places: DP gives "write INFO/DP or FMT/DP".
        return failure.count ? QStringLiteral("The filter's tag %1 is both INFO and FORMAT in the header: write INFO/%1 "
                                              "or FMT/%1")
                                   .arg(QString::fromUtf8(failure.subject))
                             : QStringLiteral("The filter's tag %1 is declared in the header neither as INFO nor as "
                                              "FORMAT")
                                       .arg(QString::fromUtf8(failure.subject))
                + nearestNamesText(failure.nearest);
    case Kind::FilterTagUndefined:
        return QStringLiteral("The filter's tag %1 is not defined in the header").arg(QString::fromUtf8(failure.subject))
            + nearestNamesText(failure.nearest);
    case Kind::FilterNameUndefined:
        return QStringLiteral("The filter's FILTER %1 is not defined in the header").arg(shownName(failure.subject))
            + nearestNamesText(failure.nearest);
    case Kind::FilterComparison:
        return filterComparisonText(failure);
    case Kind::KeptTagsUndefined:
        return QStringLiteral("-k %1 keeps no FORMAT tag the header defines").arg(QString::fromUtf8(failure.subject))
            + nearestNamesText(failure.nearest);
    case Kind::FillTagUndefined:
        // The same reading of count as for FilterTag, and again near names follow only when the
        // header lacks the tag.
        return failure.count ? QStringLiteral("--fill-tags reads %1, which is both INFO and FORMAT in the header: "
                                              "write FORMAT/%1")
                                   .arg(QString::fromUtf8(failure.subject))
                             : QStringLiteral("--fill-tags reads %1, which the header does not define as FORMAT")
                                       .arg(QString::fromUtf8(failure.subject))
                + nearestNamesText(failure.nearest);
    case Kind::EmptyGroupFileName:
        return QStringLiteral("Empty file name in the groups file, for sample ") + QString::fromUtf8(failure.subject);
    case Kind::PipeTooWide:
        return QStringLiteral("Too many samples to read a pipe in one pass: %1 files needed, %2 allowed; "
                              "give a regular file or raise the open-file limit")
            .arg(failure.count)
            .arg(failure.limit);
    case Kind::CreateDirectory:
        return QStringLiteral("Unable to create directory");
    case Kind::CreateSampleFile:
        // A group's file names its samples tab-separated.
        return QLatin1String(failure.subject.contains('\t') ? "Unable to create file for samples "
                                                            : "Unable to create file for sample ")
            + QString::fromUtf8(failure.subject).replace(QLatin1Char('\t'), QStringLiteral(", "));
    case Kind::Write:
        return QStringLiteral("Write error: ") + systemReason(failure.code);
    case Kind::SampleFileReplaced:
        return QStringLiteral("Write error: ") + QString::fromLocal8Bit(failure.path)
            + QStringLiteral(" was replaced during the run");
    case Kind::OutOfMemory:
        return QStringLiteral("Out of memory");
    case Kind::NoThread:
        return QStringLiteral("Unable to start a thread: ") + systemReason(failure.code);
    case Kind::BcfRefused:
        return bcfRefusalText(failure);
    case Kind::SamplesDiffer:
        return QStringLiteral("The inputs name other samples");
    case Kind::TagDefinitionDiffers:
        return QStringLiteral("The inputs define a tag differently");
    }
    return QString();
}

// Why, for the detail line; empty when the failure has none.
QString failureReason(const Failure &failure)
{
    using Kind = Failure::Kind;
    // Words the cause for failureDetailText, which puts the path before it, and for
    // sampleNamesFailureText. The first four kinds carry an errno value in code, while ReadInput
    // may also carry one of the program's own codes.
    switch (failure.kind) {
    case Kind::OpenInput:
    case Kind::CreateDirectory:
    case Kind::CreateSampleFile:
    case Kind::Write:
        return systemReason(failure.code);
    case Kind::ReadInput:
        return readFailureReason(failure.code);
    case Kind::NoColumnLine:
        return QStringLiteral("This is not a VCF file: no line starts with #CHROM");
    case Kind::TooFewSamples:
        return QStringLiteral("the column line names %1 sample(s), not two or more").arg(failure.count);
    case Kind::SamplesDiffer:
        // An empty subject means that this input has no sample at that number, where the first
        // input has one; otherwise subject is the name found there. With count 3 and subject B:
        // "its sample 3 is B, not the first input's".
        return failure.subject.isEmpty()
            ? QStringLiteral("it has no sample %1, as the first input has").arg(failure.count)
            : QStringLiteral("its sample %1 is %2, not the first input's").arg(failure.count).arg(shownName(failure.subject));
    case Kind::TagDefinitionDiffers:
        return QStringLiteral("its line %1 gives another Number or Type than the first input's")
            .arg(QString::fromUtf8(failure.subject));
    // Empty tells failureDetailText to leave the detail line out, so a new kind that has a cause
    // to tell needs a case above.
    default:
        return QString();
    }
}

QList<OutcomeText> warningsWithNextSteps(const SplitOutcome &outcome, const QByteArray &inputPath)
{
    QList<OutcomeText> warnings;
    for (const QString &text : warningTexts(outcome))
        warnings.append({OutcomeText::Kind::Warning, text, QString()});
    // "Not indexed: ..." comes first.
    if (sortingMends(outcome.notIndexed)) {
        // Depends on warningTexts putting the index warning first whenever notIndexed is set.
        // Another order would attach the sort advice to the wrong warning, and an empty list would
        // make first() invalid.
        warnings.first().nextStep = QStringLiteral("To index, sort the input first: bcftools sort -Oz -o sorted.vcf.gz ")
            + shellWord(inputPath);
    }
    return warnings;
}

bool needsOtherFolder(const SplitOutcome &outcome, bool outputDirectoryGiven)
{
    // Advice to name a folder helps only if none was named; when the user's own folder could not
    // be created, the system's reason in the detail line has to do.
    return outcome.status == SplitOutcome::Status::Failed && !outputDirectoryGiven
        && outcome.failure.kind == Failure::Kind::CreateDirectory;
}

QString failureDetailText(const SplitOutcome &outcome)
{
    const Failure &failure = outcome.failure;
    // The detail line is about a file or folder, so without a path there is none, even when the
    // failure has a reason.
    if (outcome.status != SplitOutcome::Status::Failed || failure.path.isEmpty())
        return QString();
    // For CreateDirectory a positive count is the number of folder names tried and found taken,
    // which needs a text of its own. With a count of 0 the failure falls through to the error in
    // code.
    if (failure.kind == Failure::Kind::CreateDirectory && failure.count > 0)
        return takenFoldersText(failure);
    const QString reason = failureReason(failure);
    if (reason.isEmpty())
        return QString();
    return QFile::decodeName(failure.path) + QStringLiteral(": ") + reason;
}

} // namespace

// True for the failures where a filter, -k or --fill-tags does not fit the header or the planned
// files. Other kinds, SampleNotFound among them, fall to false, so a new kind counts as a usage
// failure only if it is listed here.
bool isUsageFailure(const Failure &failure)
{
    using Kind = Failure::Kind;
    switch (failure.kind) {
    case Kind::FilterTag:
    case Kind::FilterTagUndefined:
    case Kind::FilterNameUndefined:
    case Kind::FilterComparison:
    case Kind::KeptTagsUndefined:
    case Kind::FillTagUndefined:
        return true;
    default:
        return false;
    }
}

// A stopped run counts too, provided it has a directory; an empty one means the stop came before
// any folder was made.
bool keptFiles(const SplitOutcome &outcome)
{
    return outcome.status != SplitOutcome::Status::Failed && !outcome.directory.isEmpty();
}

// The order of the list is the order of telling: for a failure, the names left out, the headline,
// the detail and the folder advice; otherwise the warnings and then one closing text. With
// tellStop false, a stopped run that kept files closes with "Done", and one that kept none gives
// an empty list.
QList<OutcomeText> outcomeTexts(const SplitRequest &request, const SplitOutcome &outcome, bool tellStop)
{
    using Kind = OutcomeText::Kind;
    QList<OutcomeText> texts;
    if (outcome.status == SplitOutcome::Status::Failed) {
        // Why none is chosen: the names left out.
        if (outcome.failure.kind == Failure::Kind::NoSamplesChosen && !outcome.unknownSamples.isEmpty())
            texts.append({Kind::Warning, unknownSamplesText(outcome.unknownSamples), QString()});
        texts.append({Kind::Failure, failureMessage(outcome.failure), QString()});
        if (const QString detail = failureDetailText(outcome); !detail.isEmpty())
            texts.append({Kind::FailureDetail, detail, QString()});
        if (needsOtherFolder(outcome, !request.outputDirectory.isEmpty()))
            texts.append({Kind::NeedsOtherFolder, QStringLiteral("choose a folder with -o DIR"), QString()});
        // A failed run ends here, so its index and other warnings are not told, and the code below
        // sees only finished or stopped runs.
        return texts;
    }
    // A stop that is told is told even when it came before any file was made.
    const bool stopTold = outcome.status == SplitOutcome::Status::Stopped && tellStop;
    // Warnings are about the files written, so a run that kept none has none to tell.
    if (keptFiles(outcome))
        texts = warningsWithNextSteps(outcome, request.inputPath);
    if (stopTold)
        texts.append({Kind::Stopped, stoppedText(request, outcome), QString()});
    else if (keptFiles(outcome))
        texts.append({Kind::Done, QStringLiteral("Done"), QString()});
    return texts;
}

// A missing column line gets a sentence about choosing samples in place of the "not a VCF file"
// wording in failureReason. The other failures share their reason with the detail line of a run,
// but without the path.
QString sampleNamesFailureText(const Failure &failure)
{
    if (failure.kind == Failure::Kind::NoColumnLine)
        return QStringLiteral("The input has no column line (#CHROM ...), so no samples to choose.");
    return QStringLiteral("The samples could not be read: ") + failureReason(failure);
}
