#include "splittexts.h"

#include "bytesource.h"

#include <QFile>

#include <cstring>

namespace {

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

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
    default:
        return systemReason(code);
    }
}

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
    case Kind::NoColumnLine:
    case Kind::TooFewSamples:
        return QStringLiteral("Multi-sample VCF not found");
    case Kind::SampleNotFound:
        return QStringLiteral("Sample not found: ") + QString::fromUtf8(failure.subject);
    case Kind::NoSamplesChosen:
        return QStringLiteral("No samples chosen");
    case Kind::NameUsedTwice:
        return QStringLiteral("Output name used twice: ") + QString::fromUtf8(failure.subject);
    case Kind::SampleListedTwice:
        return QStringLiteral("Sample listed twice for one file: ") + QString::fromUtf8(failure.subject)
            + QStringLiteral(" for ") + QString::fromUtf8(failure.path);
    case Kind::SampleRenamedTwice:
        return QStringLiteral("Two names for one sample in one file: ") + QString::fromUtf8(failure.subject)
            + QStringLiteral(" for ") + QString::fromUtf8(failure.path);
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
    }
    return QString();
}

// Why, for the detail line; empty when the failure has none.
QString failureReason(const Failure &failure)
{
    using Kind = Failure::Kind;
    switch (failure.kind) {
    case Kind::OpenInput:
    case Kind::CreateDirectory:
    case Kind::CreateSampleFile:
    case Kind::Write:
        return systemReason(failure.code);
    case Kind::ReadInput:
        return readFailureReason(failure.code);
    case Kind::NoColumnLine:
        return QStringLiteral("no line starts with #C (the column line)");
    case Kind::TooFewSamples:
        return QStringLiteral("the column line names %1 sample(s), not two or more").arg(failure.count);
    default:
        return QString();
    }
}

QString tabixProblemText(const TabixCheck::Problem &problem)
{
    using Kind = TabixCheck::Problem::Kind;
    const char *what = "";
    switch (problem.kind) {
    case Kind::None:
        return QString();
    case Kind::HeaderLineWithoutHash:
        return QStringLiteral("header line %1 does not start with #").arg(problem.headerLine);
    case Kind::DataLineWithHash:
        what = "data line starting with #";
        break;
    case Kind::PosLeadingZero:
        what = "POS with a leading zero";
        break;
    case Kind::PosNotNumber:
        what = "POS not a number";
        break;
    case Kind::ContigLinesApart:
        what = "contig lines not contiguous";
        break;
    case Kind::PositionsNotSorted:
        what = "positions not sorted";
        break;
    }
    return QString::fromLatin1(what) + QStringLiteral(" at ") + QString::fromUtf8(problem.contig) + QLatin1Char(':')
        + QString::fromUtf8(problem.pos);
}

QString notIndexedText(const SplitOutcome::NotIndexed &notIndexed)
{
    if (notIndexed.kind == SplitOutcome::NotIndexed::Kind::LinesNotIndexable)
        return QStringLiteral("Not indexed: ") + tabixProblemText(notIndexed.problem);
    const QByteArray &path = notIndexed.file;
    return QStringLiteral("Not indexed: htslib could not index ")
        + QString::fromLocal8Bit(path.mid(path.lastIndexOf('/') + 1)) + QStringLiteral(" (")
        + systemReason(notIndexed.code) + QLatin1Char(')');
}

} // namespace

QString startedText(int sampleCount)
{
    return QStringLiteral("Processing ") + QString::number(sampleCount) + QStringLiteral(" samples");
}

QString linesDoneText(qint64 lines, int sampleCount)
{
    return QStringLiteral("Finished with ") + QString::number(lines) + QStringLiteral(" lines for ")
        + QString::number(sampleCount) + QStringLiteral(" samples");
}

QStringList warningTexts(const SplitOutcome &outcome)
{
    QStringList texts;
    if (outcome.notIndexed.kind != SplitOutcome::NotIndexed::Kind::None)
        texts.append(notIndexedText(outcome.notIndexed));
    if (outcome.raggedLines > 0) {
        texts.append(QStringLiteral("Note: %1 data lines do not have one field per sample; the first is line %2")
                         .arg(outcome.raggedLines)
                         .arg(outcome.firstRaggedLine));
    }
    return texts;
}

bool keptFiles(const SplitOutcome &outcome)
{
    return outcome.status != SplitOutcome::Status::Failed && !outcome.directory.isEmpty();
}

QString doneText()
{
    return QStringLiteral("Done");
}

QString failureText(const SplitOutcome &outcome)
{
    return failureMessage(outcome.failure);
}

QStringList outcomeTexts(const SplitOutcome &outcome)
{
    if (outcome.status == SplitOutcome::Status::Failed)
        return {failureText(outcome)};
    if (!keptFiles(outcome))
        return {};
    return warningTexts(outcome) << doneText();
}

QString failureDetailText(const SplitOutcome &outcome)
{
    const Failure &failure = outcome.failure;
    if (outcome.status != SplitOutcome::Status::Failed || failure.path.isEmpty())
        return QString();
    const QString reason = failureReason(failure);
    if (reason.isEmpty())
        return QString();
    return QFile::decodeName(failure.path) + QStringLiteral(": ") + reason;
}

qint64 stoppedAfterLines(const SplitOutcome &outcome)
{
    return outcome.emptyFiles > 0 ? 0 : outcome.partialLines;
}

QString stoppedText(const SplitOutcome &outcome)
{
    return QStringLiteral("Stopped: the files hold the first %1 data lines").arg(stoppedAfterLines(outcome));
}
