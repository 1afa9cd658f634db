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

// Which samples get a file: all of them unless select; with select only the
// listed ones, or with exclude all but those.
struct SampleChoice
{
    bool select = false;
    bool exclude = false;
    QList<ChosenSample> samples;
};

// The samples that get a file, in input order.
struct SamplePlan
{
    std::vector<int> columns;     // each one's sample column, counted from 0
    QList<QByteArray> fileStems;  // each one's file name before its suffix

    int count() const { return int(columns.size()); }
};

enum class SampleRefusal {
    None,
    NotFound,       // a listed name is no sample's; subject: the name
    NoneChosen,
    NameUsedTwice,  // a given file name is another sample's too; subject: the stem
};

// Plans the files for the samples named on the column line.
SampleRefusal planSamples(const QList<QByteArray> &sampleNames, const SampleChoice &choice, SamplePlan &plan,
                          QByteArray &subject);

// Turns sample names into file names that stay inside the sample directory:
// '/', '\' and control bytes become '_', a name that is empty or starts with
// '.' gets a leading '_' (no hidden files), and the name is cut to at most 240
// bytes at a UTF-8 character boundary.
QByteArray safeFileStem(const QByteArray &sampleName);

#endif // SAMPLEPLAN_H
