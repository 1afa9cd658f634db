#ifndef SAMPLEPLAN_H
#define SAMPLEPLAN_H

#include <QByteArray>
#include <QList>

#include <vector>

// A sample to split and, when not empty, the name its file gets instead of
// the sample's (without the suffix).
struct ChosenSample
{
    QByteArray name;
    QByteArray fileName;
};

// Comma-separated names; a leading '^' turns the list into the samples left out.
QList<ChosenSample> parseSampleList(const QByteArray &text, bool &exclude);
// One sample a line, optionally a tab and its file name.
QList<ChosenSample> parseSamplesFile(const QByteArray &text);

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

// Which samples get a file: all of them unless select; with select only the
// listed ones, or with exclude all but those. With grouped, the groups'
// files instead, each holding the samples that list it.
struct SampleChoice
{
    bool select = false;
    bool exclude = false;
    QList<ChosenSample> samples;
    bool grouped = false;
    QList<GroupEntry> groups;
};

// The files a run writes and the sample columns each holds: one column for a
// sample's file, several for a group's.
struct SamplePlan
{
    // The files' columns, counted from 0, file after file, each file's rising.
    std::vector<int> columns;
    // File i holds columns[firstColumn[i]] up to columns[firstColumn[i + 1]];
    // one entry more than there are files.
    std::vector<int> firstColumn{0};
    QList<QByteArray> fileStems;    // each file's name before its suffix
    QList<QByteArray> columnNames;  // the names its column line ends with, tab-separated

    int count() const { return int(fileStems.size()); }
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
