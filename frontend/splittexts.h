#ifndef SPLITTEXTS_H
#define SPLITTEXTS_H

#include "split.h"
#include "warningtexts.h"

#include <QString>
#include <QStringList>

// The words the user sees of a run, the same in the window and on the
// command line.

// "Processing N samples"; with groups, "Processing N samples in M files".
QString startedText(int sampleCount, int fileCount);
// "Finished with N lines for M samples"
QString linesDoneText(qint64 lines, int sampleCount);

// "Planned: N files in P passes", of a plan made from the header alone.
QString plannedText(int fileCount, int passes);

// A failure of the options against the input's header (a filter's tag,
// FILTER name or comparison, a -k list): a usage error.
bool isUsageFailure(const Failure &failure);

// The run ended keeping its files: done, or stopped with each file
// complete.
bool keptFiles(const SplitOutcome &outcome);

// One text of a run's end and what it is, so that each front end can show
// it in its place.
struct OutcomeText
{
    enum class Kind {
        Failure,
        FailureDetail,     // "PATH: REASON", right after the failure
        NeedsOtherFolder,  // no folder beside the input: the command line's words; the window asks instead
        Warning,           // "Not indexed: ...", "Note: ..."; nextStep: what to do about it, if anything
        Stopped,           // where the stop left the files
        Done,
    };
    Kind kind;
    QString text;
    QString nextStep;
};
// What a run of request says at its end, after its events, in order: the
// failure, its detail and the need of another folder; or, when it kept its
// files, the warnings, then "Stopped: ..." (also when no file was made) or
// "Done". A stop untold (tellStop false) ends with "Done" too.
QList<OutcomeText> outcomeTexts(const SplitRequest &request, const SplitOutcome &outcome, bool tellStop = true);

// Where the stop left the files: "Stopped: no files were made" when it
// came before the directory was made; "Stopped: the files hold the first N data
// lines" when all hold the same (N counting only lines in the request's
// regions, then "... data lines in the regions"; "what --alt-only keeps of
// the first N data lines" with --alt-only); "Stopped: the files are complete" (with
// "; no indexes were kept" when it cut the indexing, or "the files and their
// indexes are complete" when it came after); otherwise each kind
// counted, "Stopped: 15 files are complete, 15 hold the first 9776 data
// lines, 70 hold none". Files cut short of a run that would index them get
// "; no indexes were made". With a summary written, "; summary.tsv counts
// what they hold" follows.
QString stoppedText(const SplitRequest &request, const SplitOutcome &outcome);

// Why the window cannot show an input's samples (readSampleNames()): "The
// input has no column line (#CHROM ...), so no samples to choose.", or
// "The samples could not be read: REASON".
QString sampleNamesFailureText(const Failure &failure);

// What a stopped run leaves in its folder (stopNoteName): that it was
// stopped and when (UTC, ISO 8601), then its "Stopped: ..." line.
QByteArray stopNoteText(const SplitRequest &request, const SplitOutcome &outcome);

#endif // SPLITTEXTS_H
