/*
 * Turns the result of a split run, or of the plan for one, into an indented JSON document returned
 * as bytes. Each of the two public builders fills one top-level object, and the helpers in the
 * unnamed namespace each make one value of it from their arguments alone, so no state is kept
 * between calls. At the top level a fact that does not apply is written as null or an empty array,
 * while the nested objects leave some keys out instead. A plan is first recast as a run's outcome,
 * so that both documents share the code for status, failure and warnings.
 */
#include "outcomejson.h"

#include "splittexts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Paths and names are bytes; JSON holds them as the locale decodes them.
QJsonValue text(const QByteArray &bytes)
{
    // The decoding can lose information: bytes that are not valid in the locale's encoding do not
    // survive it, so a reader cannot always rebuild the exact name from the JSON.
    return QFile::decodeName(bytes);
}

// An empty name stands for "there is none" and becomes null, so a reader need not treat "" as a
// special case.
QJsonValue pathOrNull(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QJsonValue(QJsonValue::Null) : text(bytes);
}

QJsonArray texts(const QList<QByteArray> &list)
{
    QJsonArray array;
    for (const QByteArray &each : list)
        array.append(text(each));
    return array;
}

// These strings are part of the output format and are spelled out here, so renaming an enumerator
// leaves the JSON unchanged. The switch has no default, which lets a compiler warn when a new kind
// is not handled.
const char *failureKindName(Failure::Kind kind)
{
    using Kind = Failure::Kind;
    switch (kind) {
    case Kind::None: return "none";
    case Kind::OpenInput: return "openInput";
    case Kind::ReadInput: return "readInput";
    case Kind::NoColumnLine: return "noColumnLine";
    case Kind::TooFewSamples: return "tooFewSamples";
    case Kind::SampleNotFound: return "sampleNotFound";
    case Kind::NoSamplesChosen: return "noSamplesChosen";
    case Kind::NameUsedTwice: return "nameUsedTwice";
    case Kind::SampleListedTwice: return "sampleListedTwice";
    case Kind::SampleRenamedTwice: return "sampleRenamedTwice";
    case Kind::ColumnNameTwice: return "columnNameTwice";
    case Kind::EmptyGroupFileName: return "emptyGroupFileName";
    case Kind::PipeTooWide: return "pipeTooWide";
    case Kind::CreateDirectory: return "createDirectory";
    case Kind::CreateSampleFile: return "createSampleFile";
    case Kind::Write: return "write";
    case Kind::SampleFileReplaced: return "sampleFileReplaced";
    case Kind::OutOfMemory: return "outOfMemory";
    case Kind::NoThread: return "noThread";
    case Kind::FilterTag: return "filterTag";
    case Kind::FilterTagUndefined: return "filterTagUndefined";
    case Kind::FilterNameUndefined: return "filterNameUndefined";
    case Kind::FilterComparison: return "filterComparison";
    case Kind::KeptTagsUndefined: return "keptTagsUndefined";
    case Kind::FillTagUndefined: return "fillTagUndefined";
    case Kind::BcfRefused: return "bcfRefused";
    case Kind::SamplesDiffer: return "samplesDiffer";
    case Kind::TagDefinitionDiffers: return "tagDefinitionDiffers";
    }
    // Reached only by a value outside the cases above; the return keeps the function defined for
    // it.
    return "";
}

const char *tabixProblemName(TabixCheck::Problem::Kind kind)
{
    using Kind = TabixCheck::Problem::Kind;
    switch (kind) {
    case Kind::None: return "none";
    case Kind::HeaderLineWithoutHash: return "headerLineWithoutHash";
    case Kind::DataLineWithHash: return "dataLineWithHash";
    case Kind::PosLeadingZero: return "posLeadingZero";
    case Kind::PosNotNumber: return "posNotNumber";
    case Kind::ContigLinesApart: return "contigLinesApart";
    case Kind::PositionsNotSorted: return "positionsNotSorted";
    }
    return "";
}

// Describes one file for both documents. A plan passes false for withLines, and the dataLines key
// is then absent rather than 0, which would read as a file without records.
QJsonObject fileObject(const WrittenFile &file, bool withLines)
{
    QJsonObject object{{"name", text(file.name)},
                       {"samples", texts(file.samples)},
                       {"index", pathOrNull(file.indexName)}};
    if (withLines)
        object.insert("dataLines", file.dataLines);
    // Tests whether counts exist, not whether they are above zero: four zeros are still written,
    // and the key is missing only when the optional is empty.
    if (const std::optional<GenotypeCounts> &counts = file.genotypes) {
        object.insert("genotypes", QJsonObject{{"altLines", counts->altLines},
                                               {"het", counts->het},
                                               {"homAlt", counts->homAlt},
                                               {"missing", counts->missing}});
    }
    return object;
}

QJsonArray fileArray(const QList<WrittenFile> &files, bool withLines)
{
    QJsonArray array;
    for (const WrittenFile &file : files)
        array.append(fileObject(file, withLines));
    return array;
}

// The failure's facts, each only where its kind has it, and its texts.
QJsonValue failureObject(const SplitOutcome &outcome, const QList<OutcomeText> &said)
{
    if (outcome.status != SplitOutcome::Status::Failed)
        return QJsonValue::Null;
    const Failure &failure = outcome.failure;
    QJsonObject object{{"kind", failureKindName(failure.kind)}};
    if (!failure.path.isEmpty())
        object.insert("path", text(failure.path));
    // Zero means that there is no error code, so the key is left out.
    if (failure.code != 0)
        object.insert("code", failure.code);
    if (!failure.subject.isEmpty())
        object.insert("subject", text(failure.subject));
    using Kind = Failure::Kind;
    // The kinds whose count is a fact: samples, files, the sample that
    // differs, the line's POS, whether a bare tag is declared twice.
    for (const Kind counted :
         {Kind::TooFewSamples, Kind::PipeTooWide, Kind::SamplesDiffer, Kind::BcfRefused, Kind::FilterTag,
          Kind::FillTagUndefined}) {
        // Chosen by kind and not by value, since a count of 0 is a fact too for these kinds and
        // must still appear.
        if (failure.kind == counted)
            object.insert("count", failure.count);
    }
    if (failure.kind == Failure::Kind::PipeTooWide)
        object.insert("limit", failure.limit);
    for (const Kind named : {Kind::SampleNotFound, Kind::FilterTag, Kind::FilterTagUndefined, Kind::FilterNameUndefined,
                             Kind::KeptTagsUndefined, Kind::FillTagUndefined}) {
        // For these kinds the array is written even when it is empty, which tells a reader that no
        // near name was found.
        if (failure.kind == named)
            object.insert("nearest", texts(failure.nearest));
    }
    // Inserting under an existing key replaces its value, so if several texts of one kind came in,
    // the last would stand.
    for (const OutcomeText &each : said) {
        if (each.kind == OutcomeText::Kind::Failure)
            object.insert("text", each.text);
        else if (each.kind == OutcomeText::Kind::FailureDetail)
            object.insert("detail", each.text);
    }
    return object;
}

// The keys depend on the kind, so a reader has to look at "kind" first. Only LinesNotIndexable
// leaves the switch, to be described in detail below it.
QJsonValue notIndexedObject(const SplitOutcome::NotIndexed &notIndexed)
{
    using Kind = SplitOutcome::NotIndexed::Kind;
    switch (notIndexed.kind) {
    case Kind::None:
        return QJsonValue::Null;
    case Kind::Stopped:
        return QJsonObject{{"kind", "stopped"}};
    case Kind::IndexFailed:
        return QJsonObject{{"kind", "indexFailed"}, {"file", text(notIndexed.file)}, {"code", notIndexed.code}};
    case Kind::LinesNotIndexable:
        break;
    }
    const TabixCheck::Problem &problem = notIndexed.problem;
    QJsonObject object{{"kind", "linesNotIndexable"}, {"problem", tabixProblemName(problem.kind)}};
    // A header line has no contig or position, so it is found by its line number. The other
    // problems are located by contig and pos, and pos stays a string because it may be the very
    // text that is not a number or has a leading zero.
    if (problem.kind == TabixCheck::Problem::Kind::HeaderLineWithoutHash) {
        object.insert("headerLine", problem.headerLine);
    } else {
        object.insert("contig", text(problem.contig));
        object.insert("pos", text(problem.pos));
    }
    return object;
}

QJsonValue stopObject(const SplitRequest &request, const SplitOutcome &outcome, int signalNumber)
{
    if (outcome.status != SplitOutcome::Status::Stopped)
        return QJsonValue::Null;
    // A stop before the folder was made counted no lines, by any choice.
    const bool counted = !outcome.directory.isEmpty();
    const LineChoice &lines = request.lines;
    // The four flags say which choices narrowed the line counts. With selectRegions set but an
    // empty directory, counted is false and linesInRegions comes out false. A signalNumber of 0
    // means that no signal is known and gives null.
    return QJsonObject{{"signal", signalNumber != 0 ? QJsonValue(signalNumber) : QJsonValue(QJsonValue::Null)},
                       {"completeFiles", outcome.atStop.complete},
                       {"partialFiles", outcome.atStop.partial},
                       {"partialLines", outcome.atStop.partialLines},
                       {"emptyFiles", outcome.atStop.empty},
                       {"linesInRegions", counted && lines.selectRegions},
                       {"linesInTargets", counted && lines.selectTargets},
                       {"altOnly", counted && lines.altOnly},
                       {"filtered", counted && !lines.filter.isEmpty()},
                       {"note", pathOrNull(outcome.stopNoteName)},
                       {"text", stoppedText(request, outcome)}};
}

// The stats file's path, or null when the run wrote none.
QJsonValue statsPath(const SplitOutcome &outcome)
{
    // The stats name is relative to the output folder, so "out" and "stats.txt" give
    // "out/stats.txt". The name is tested before joining, because the joined path is never empty.
    return outcome.statsName.isEmpty() ? QJsonValue(QJsonValue::Null)
                                       : pathOrNull(outcome.directory + '/' + outcome.statsName);
}

const char *statusName(SplitOutcome::Status status)
{
    switch (status) {
    case SplitOutcome::Status::Done: return "done";
    case SplitOutcome::Status::Stopped: return "stopped";
    case SplitOutcome::Status::Failed: return "failed";
    }
    return "";
}

// QJsonObject keeps its keys sorted, so the output follows the order of the names and not the
// order in which callers list them.
QByteArray document(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace

QByteArray outcomeJson(const SplitRequest &request, const SplitOutcome &outcome, int signalNumber)
{
    // Made once and used twice: the warnings are picked out here, and failureObject takes the
    // failure's text and detail from the same list.
    const QList<OutcomeText> said = outcomeTexts(request, outcome);
    QJsonArray warnings;
    for (const OutcomeText &each : said) {
        if (each.kind == OutcomeText::Kind::Warning)
            warnings.append(each.text);
    }
    // Stays null unless at least one ragged line was counted, as firstRaggedLine has a meaning
    // only then.
    QJsonValue ragged = QJsonValue::Null;
    if (outcome.raggedLines > 0)
        ragged = QJsonObject{{"count", outcome.raggedLines}, {"firstLine", outcome.firstRaggedLine}};
    return document({{"status", statusName(outcome.status)},
                     {"folder", pathOrNull(outcome.directory)},
                     {"files", fileArray(outcome.files, true)},
                     {"stats", statsPath(outcome)},
                     {"warnings", warnings},
                     {"notIndexed", notIndexedObject(outcome.notIndexed)},
                     {"absentContigs", texts(outcome.absentContigs)},
                     {"absentKeptTags", texts(outcome.absentKeptTags)},
                     {"filterCommaLists", texts(outcome.filterCommaLists)},
                     {"raggedLines", ragged},
                     {"failure", failureObject(outcome, said)},
                     {"stop", stopObject(request, outcome, signalNumber)}});
}

// Copies just what the status, failure and warning code needs. The folder and files keep their
// defaults, so planJson must read those from the plan itself.
SplitOutcome planAsOutcome(const SplitPlanOutcome &plan)
{
    SplitOutcome outcome;
    // Failure is tested first: a plan that has both failed and been stopped counts as Failed, and
    // its failure object is written.
    outcome.status = plan.failure ? SplitOutcome::Status::Failed
        : plan.stopped            ? SplitOutcome::Status::Stopped
                                  : SplitOutcome::Status::Done;
    outcome.failure = plan.failure;
    outcome.unknownSamples = plan.unknownSamples;
    outcome.absentKeptTags = plan.absentKeptTags;
    outcome.filterCommaLists = plan.filterCommaLists;
    return outcome;
}

QByteArray planJson(const SplitRequest &request, const SplitPlanOutcome &plan)
{
    const SplitOutcome outcome = planAsOutcome(plan);
    const bool planned = outcome.status == SplitOutcome::Status::Done;
    // A finished plan says "planned" where a run would say "done", so the two documents can be
    // told apart. Warnings are given only for a finished plan; otherwise the array is empty.
    return document({{"status", planned ? "planned" : statusName(outcome.status)},
                     {"folder", pathOrNull(plan.directory)},
                     {"files", fileArray(plan.files, false)},
                     {"passes", plan.passes},
                     {"samplesPerPass", plan.samplesPerPass},
                     {"warnings", QJsonArray::fromStringList(planned ? warningTexts(outcome) : QStringList())},
                     {"failure", failureObject(outcome, outcomeTexts(request, outcome))}});
}
