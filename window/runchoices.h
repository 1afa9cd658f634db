#ifndef RUNCHOICES_H
#define RUNCHOICES_H

#include "split.h"

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

class QSettings;

// What the window's next run writes, as the user chose it; the defaults
// give the run the window has always made.
struct RunChoices
{
    enum class Samples { All, Chosen, SamplesFile, GroupsFile };

    Samples samples = Samples::All;
    QStringList chosen;        // Chosen: the column line's names picked
    QString sampleFile;        // SamplesFile (-S) or GroupsFile (-G)
    int sampleTotal = 0;       // the input's samples when chosen; 0 when unknown
    QString outputFolder;      // where the sample folder goes; empty: beside the input
    OutputFiles::Format format = OutputFiles::Format::SameAsInput;
    bool altOnly = false;
    QString regions;           // as -r takes them; empty: every line
    bool sampleStats = true;   // --stats: it costs the run little
    bool updateInfo = false;   // --update-info

    // sampleTotal aside, every choice as it starts.
    bool isDefault() const;
};

// The kinds of file a run can write, in the order offered; each new
// OutputFiles::Format is one more entry here.
struct FormatChoice
{
    OutputFiles::Format format;
    QLatin1String key;  // as remembered in the settings
    QString text;
};
const QList<FormatChoice> &formatChoices();

RunChoices loadChoices(QSettings &settings);
void saveChoices(QSettings &settings, const RunChoices &choices);

// The choices as parts of the run's request (its paths and limits aside). False, with one line naming the file
// or the text and the reason, when a samples file or the regions are refused.
bool applyChoices(const RunChoices &choices, SplitRequest &request, QString &problem);
// Reads a samples (-S) or groups (-G) file into samples as the command line
// does; false with the reason in problem.
bool applySampleFile(RunChoices::Samples kind, const QString &path, SampleChoice &samples, QString &problem);
// False with the engine's reason when regions cannot be read as -r takes them.
bool checkRegions(const QString &regions, QString &problem);

// "3 of 2,504 samples · compressed · ALT-only · region 20:1-5000 · INFO
// recounted · no statistics · in /data/out"; empty for the defaults.
QString choicesSummaryText(const RunChoices &choices);
// The same with only the folder's name: "... · in out".
QString choicesShortText(const RunChoices &choices);
// "2,504": counts as the choices show them.
QString countText(qint64 count);

#endif // RUNCHOICES_H
