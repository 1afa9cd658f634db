#ifndef SPLITTEXTS_H
#define SPLITTEXTS_H

#include "split.h"

#include <QString>
#include <QStringList>

// The words the user sees of a run, the same in the window and on the
// command line.

// "Processing N samples"
QString startedText(int sampleCount);
// "Finished with N lines for M samples"
QString linesDoneText(qint64 lines, int sampleCount);

// The run ended keeping its files: done, or stopped with each file
// complete.
bool keptFiles(const SplitOutcome &outcome);

// What a run says at its end, after its events: the warnings and "Done"
// when it kept its files, or the failure.
QStringList outcomeTexts(const SplitOutcome &outcome);
// "Not indexed: ..." and "Note: ...", in that order.
QStringList warningTexts(const SplitOutcome &outcome);
// A warning and what to do about it: "To index, sort the input first:
// bcftools sort -Oz -o sorted.vcf.gz FILE" after "Not indexed: ..." where
// sorting the input would mend it; otherwise no next step.
struct WarningText
{
    QString text;
    QString nextStep;
};
QList<WarningText> warningsWithNextSteps(const SplitOutcome &outcome, const QByteArray &inputPath);
// warningsWithNextSteps() for the command line: each next step on a line
// of its own after its warning.
QStringList commandLineWarningTexts(const SplitOutcome &outcome, const QByteArray &inputPath);
QString doneText();
QString failureText(const SplitOutcome &outcome);
// The failure's path and the system's reason, "PATH: REASON"; empty when
// the failure names no path.
QString failureDetailText(const SplitOutcome &outcome);
// No folder beside the input could be made, and none was given: the run
// can go ahead only in a folder the user chooses.
bool needsOtherFolder(const SplitOutcome &outcome, bool outputDirectoryGiven);
// On the command line, what to do about the failure, after its detail:
// "choose a folder with -o DIR" when no folder beside the input could be
// made. Empty when there is nothing to add.
QString commandLineNextStepText(const SplitOutcome &outcome, bool outputDirectoryGiven);

// Where the stop left the files: "Stopped: no files were made" when it
// came before the directory was made; "Stopped: the files hold the first N data
// lines" when all hold the same (N counting only lines in the regions, then
// "... data lines in the regions"; "what --alt-only keeps of the first N data
// lines" with --alt-only); "Stopped: the files are complete" (with
// "; no indexes were kept" when it cut the indexing, or "the files and their
// indexes are complete" when it came after); otherwise each kind
// counted, "Stopped: 15 files are complete, 15 hold the first 9776 data
// lines, 70 hold none". With a summary written, "; summary.tsv counts what
// they hold" follows.
QString stoppedText(const SplitOutcome &outcome);

#endif // SPLITTEXTS_H
