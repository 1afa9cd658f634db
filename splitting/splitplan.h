#ifndef SPLITPLAN_H
#define SPLITPLAN_H

#include "split.h"

// What a run would write, from the input's header alone: the folder, each
// file with its samples (and the index it would get), and the passes over
// the input. Nothing is created.
struct SplitPlanOutcome
{
    Failure failure;        // what would fail the run before anything is made
    bool stopped = false;   // a stop came before the header was read
    QByteArray directory;   // the folder given, or the first free one beside the input
    QList<WrittenFile> files;  // no data lines counted
    int passes = 0;
    int samplesPerPass = 0;
    QList<QByteArray> unknownSamples;  // as SplitOutcome's
    QList<QByteArray> absentKeptTags;  // as SplitOutcome's
    QList<QByteArray> filterCommaLists;  // as SplitOutcome's
};

SplitPlanOutcome planSplit(const SplitRequest &request, SplitObserver &observer);

// An input's sample names (its column line's fields 10 onwards), from its
// header alone, read as a run reads it, whatever its kind.
struct SampleNamesOutcome
{
    Failure failure;         // OpenInput, ReadInput or NoColumnLine, naming the input
    bool stopped = false;    // a stop came before the column line
    QList<QByteArray> names;
};

// The observer is asked only whether to stop.
SampleNamesOutcome readSampleNames(const QByteArray &path, SplitObserver &observer);

#endif // SPLITPLAN_H
