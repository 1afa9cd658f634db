#ifndef SAMPLEPLAN_H
#define SAMPLEPLAN_H

#include <QByteArray>
#include <QList>

#include <variant>
#include <vector>

// Comma-separated names; a leading '^' turns the list into the samples left out.
QList<QByteArray> parseSampleList(const QByteArray &text, bool &exclude);

// One file to write: its samples in the order it holds them, the names their
// columns get (none: their own) and the file's name before its suffix (empty:
// the first new name, else the first sample's).
struct SampleSet
{
    QList<QByteArray> samples;
    QList<QByteArray> newNames;
    QByteArray fileName;
};

enum class SamplesFileFault { None, EmptySample, EmptyNewName, NameCount, DashAmongNames, ExtraColumns };

// Where a samples file cannot be read: the line (from 1) and its text.
struct SamplesFileProblem
{
    SamplesFileFault fault = SamplesFileFault::None;
    int line = 0;
    QByteArray text;
};

// Lines of SAMPLE[,SAMPLE...], optionally NEW_NAME[,NEW_NAME...] (or "-":
// the samples' own) and FILE (or "-": the default name), split as a groups
// file's; one file a line. False at the first line it cannot read.
bool parseSamplesFile(const QByteArray &text, QList<SampleSet> &sets, SamplesFileProblem &problem);

// One line of a groups file: a sample, the name its column gets in the files
// (empty: its own), and the files that hold it.
struct GroupEntry
{
    QByteArray sample;
    QByteArray newName;
    QList<QByteArray> files;
};

// Lines of SAMPLE, NEW_NAME (or "-": the sample's own) and FILE[,FILE...],
// split at tabs, or at runs of spaces in a line without a tab; '#' lines and
// empty lines are skipped, columns after the third ignored.
QList<GroupEntry> parseGroupsFile(const QByteArray &text);

// Which samples get a file, and which files there are: one of these.
// Every sample, each in a file of its own.
struct AllSamples
{
};
// Only the listed samples (-s), each in a file of its own.
struct ListedSamples
{
    QList<QByteArray> names;
};
// Every sample but the listed ones (-s ^), each in a file of its own.
struct ExcludedSamples
{
    QList<QByteArray> names;
};
// A samples file's sets (-S): one file a line.
struct SampleSets
{
    QList<SampleSet> sets;
};
// A groups file's lines (-G): one file per group file named, holding the
// samples that list it.
struct SampleGroups
{
    QList<GroupEntry> entries;
};
using SampleChoice = std::variant<AllSamples, ListedSamples, ExcludedSamples, SampleSets, SampleGroups>;

// -s's list as a choice: the listed samples, or with a leading '^' all but
// those (parseSampleList()).
SampleChoice sampleListChoice(const QByteArray &text);
// The same of a list already parsed: with exclude, all but the names.
SampleChoice sampleListChoice(QList<QByteArray> names, bool exclude);

// The files a run writes and the sample columns each holds: one column for a
// sample's file, several for a group's.
struct SamplePlan
{
    // The files' columns, counted from 0, file after file.
    std::vector<int> columns;
    std::vector<int> highestColumn;  // each file's
    // File i holds columns[firstColumn[i]] up to columns[firstColumn[i + 1]];
    // one entry more than there are files.
    std::vector<int> firstColumn{0};
    QList<QByteArray> fileStems;    // each file's name before its suffix
    QList<QByteArray> columnNames;  // the names its column line ends with, tab-separated

    int count() const { return int(fileStems.size()); }
    // The input's samples the files hold, each counted once.
    int sampleCount() const;
};

enum class SampleRefusal {
    None,
    NotFound,       // a listed name is no sample's; subject: the name
    NoneChosen,
    NameUsedTwice,  // a given file name is another sample's too; subject: the stem
    SampleListedTwice,     // a sample listed twice for one group file; subject: the sample, file: the file
    SampleRenamedTwice,    // two names for one sample in one group file; subject, file as above
    ColumnNameTwice,       // two samples of one group file under one name; subject: the name, file as above
    EmptyGroupFileName,    // a groups line with an empty file name; subject: the sample
};

// The choice less the names the column line lacks (bcftools view
// --force-samples): a -S line or -G file left without a sample makes no
// file. Each name left out is added to unknown once, in the order given.
SampleChoice knownSamplesOnly(const QList<QByteArray> &sampleNames, const SampleChoice &choice,
                              QList<QByteArray> &unknown);

// Plans the files for the samples named on the column line.
// file is the group file a refusal names, if any.
SampleRefusal planSamples(const QList<QByteArray> &sampleNames, const SampleChoice &choice, SamplePlan &plan,
                          QByteArray &subject, QByteArray *file = nullptr);

// Turns sample names into file names that stay inside the sample directory:
// '/', '\' and control bytes become '_', a name that is empty or starts with
// '.' gets a leading '_' (no hidden files), and the name is cut to at most 240
// bytes at a UTF-8 character boundary.
QByteArray safeFileStem(const QByteArray &sampleName);

#endif // SAMPLEPLAN_H
