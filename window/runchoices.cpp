/*
 * Carries the user's choices for a run between the settings, the split request and the text shown
 * for them. loadChoices and saveChoices go through the same keys, and applyChoices copies the
 * choices into a SplitRequest, reading the samples or groups file and parsing the regions on the
 * way. Whatever can be refused returns false and puts its reason in problem. The summary functions
 * build their text from parts, one for each choice that differs from its default, so the defaults
 * give an empty text.
 */
#include "runchoices.h"

#include "selectiontexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

namespace {

// Both loadChoices and saveChoices use these names; a renamed key makes values already saved read
// as defaults.
const QString samplesKey = QStringLiteral("choices/samples");
const QString chosenKey = QStringLiteral("choices/chosen");
const QString sampleFileKey = QStringLiteral("choices/sampleFile");
const QString sampleTotalKey = QStringLiteral("choices/sampleTotal");
const QString folderKey = QStringLiteral("choices/outputFolder");
const QString formatKey = QStringLiteral("choices/format");
const QString altOnlyKey = QStringLiteral("choices/altOnly");
const QString regionsKey = QStringLiteral("choices/regions");
const QString sampleStatsKey = QStringLiteral("choices/sampleStats");
const QString updateInfoKey = QStringLiteral("choices/updateInfo");

// Indexed by the value of RunChoices::Samples, so the order must follow the enum. A new kind needs
// its key at the same position, or saveChoices reads past the end.
const QLatin1String sampleKindKeys[] = {QLatin1String("all"), QLatin1String("chosen"), QLatin1String("samplesFile"),
                                        QLatin1String("groupsFile")};

// A missing or unknown key gives All, so settings without a usable kind still load.
RunChoices::Samples sampleKindOf(const QString &key)
{
    for (int kind = 0; kind < int(std::size(sampleKindKeys)); ++kind) {
        if (key == sampleKindKeys[kind])
            return RunChoices::Samples(kind);
    }
    return RunChoices::Samples::All;
}

// Falls back to the first entry, SameAsInput, for a format the table does not list.
const FormatChoice &formatChoiceOf(OutputFiles::Format format)
{
    for (const FormatChoice &choice : formatChoices()) {
        if (choice.format == format)
            return choice;
    }
    return formatChoices().first();
}

QString samplesSummary(const RunChoices &choices)
{
    switch (choices.samples) {
    case RunChoices::Samples::All:
        return QString();
    case RunChoices::Samples::Chosen: {
        const qsizetype count = choices.chosen.size();
        // The noun follows the total when it is known and the count otherwise: 1 chosen of 2504
        // gives "1 of 2,504 samples", 1 chosen with the total unknown gives "1 sample".
        const QString noun = choices.sampleTotal == 1 || (choices.sampleTotal == 0 && count == 1)
            ? QStringLiteral("sample")
            : QStringLiteral("samples");
        if (choices.sampleTotal > 0)
            return QStringLiteral("%1 of %2 %3").arg(countText(count), countText(choices.sampleTotal), noun);
        return QStringLiteral("%1 %2").arg(countText(count), noun);
    }
    case RunChoices::Samples::SamplesFile:
        return QStringLiteral("samples from %1").arg(QFileInfo(choices.sampleFile).fileName());
    case RunChoices::Samples::GroupsFile:
        return QStringLiteral("groups from %1").arg(QFileInfo(choices.sampleFile).fileName());
    }
    return QString();
}

bool readRegions(const QString &text, QList<Region> &regions, QString &problem)
{
    RegionProblem fault;
    // Kept in a variable because the parser and the text of its problem both need the same bytes.
    const QByteArray bytes = text.toUtf8();
    if (parseRegions(bytes, regions, fault))
        return true;
    problem = QString::fromUtf8(regionProblemText(fault, bytes, false));
    return false;
}

} // namespace

bool RunChoices::isDefault() const
{
    // chosen and sampleFile are not compared: while samples is All, applyChoices uses neither, so
    // leftovers in them do not change the run.
    return samples == Samples::All && outputFolder.isEmpty() && format == OutputFiles::Format::SameAsInput && !altOnly
        && regions.isEmpty() && sampleStats && !updateInfo;
}

const QList<FormatChoice> &formatChoices()
{
    // Built once and returned by reference, so callers may keep references to its entries.
    // SameAsInput has to stay first, as formatChoiceOf falls back to the first entry.
    static const QList<FormatChoice> choices = {
        {OutputFiles::Format::SameAsInput, QLatin1String("input"), QStringLiteral("as the input")},
        {OutputFiles::Format::Plain, QLatin1String("plain"), QStringLiteral("plain")},
        {OutputFiles::Format::Compressed, QLatin1String("compressed"), QStringLiteral("compressed")},
    };
    return choices;
}

RunChoices loadChoices(QSettings &settings)
{
    // Starts from the defaults; the fallback given with each read below has to match the one in
    // RunChoices, so that empty settings load as the default run.
    RunChoices choices;
    choices.samples = sampleKindOf(settings.value(samplesKey).toString());
    choices.chosen = settings.value(chosenKey).toStringList();
    choices.sampleFile = settings.value(sampleFileKey).toString();
    choices.sampleTotal = settings.value(sampleTotalKey, 0).toInt();
    choices.outputFolder = settings.value(folderKey).toString();
    const QString format = settings.value(formatKey).toString();
    // A key that matches no entry leaves the format at SameAsInput.
    for (const FormatChoice &choice : formatChoices()) {
        if (format == choice.key)
            choices.format = choice.format;
    }
    choices.altOnly = settings.value(altOnlyKey, false).toBool();
    choices.regions = settings.value(regionsKey).toString();
    choices.sampleStats = settings.value(sampleStatsKey, true).toBool();
    choices.updateInfo = settings.value(updateInfoKey, false).toBool();
    return choices;
}

void saveChoices(QSettings &settings, const RunChoices &choices)
{
    // Stored as a word, not as the enum's number, so the saved value does not depend on the order
    // of the enum.
    settings.setValue(samplesKey, QString(sampleKindKeys[int(choices.samples)]));
    settings.setValue(chosenKey, choices.chosen);
    settings.setValue(sampleFileKey, choices.sampleFile);
    settings.setValue(sampleTotalKey, choices.sampleTotal);
    settings.setValue(folderKey, choices.outputFolder);
    settings.setValue(formatKey, QString(formatChoiceOf(choices.format).key));
    settings.setValue(altOnlyKey, choices.altOnly);
    settings.setValue(regionsKey, choices.regions);
    settings.setValue(sampleStatsKey, choices.sampleStats);
    settings.setValue(updateInfoKey, choices.updateInfo);
}

bool applySampleFile(RunChoices::Samples kind, const QString &path, SampleChoice &samples, QString &problem)
{
    // The file is read anew at each call, so a run gets its content as it is then, not as it was
    // when the file was chosen.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("unable to read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray text = file.readAll();
    // A groups file is refused only when it cannot be opened; a samples file can also be refused
    // for its content.
    if (kind == RunChoices::Samples::GroupsFile) {
        samples = SampleGroups{parseGroupsFile(text)};
        return true;
    }
    // Parsed into a local first, so a refused file leaves the caller's samples as they were.
    SampleSets sets;
    SamplesFileProblem fault;
    if (parseSamplesFile(text, sets.sets, fault)) {
        samples = std::move(sets);
        return true;
    }
    problem = QString::fromUtf8(samplesFileProblemText(QFile::encodeName(path), fault));
    return false;
}

bool checkRegions(const QString &regions, QString &problem)
{
    // The parsed regions are dropped; only the verdict and the reason matter here.
    QList<Region> parsed;
    return readRegions(regions, parsed, problem);
}

bool applyChoices(const RunChoices &choices, SplitRequest &request, QString &problem)
{
    // The choices that cannot fail are set first. After a false return the request is already
    // partly filled, so it must not be run.
    request.output.format = choices.format;
    request.lines.altOnly = choices.altOnly;
    request.report.countStats = choices.sampleStats;
    request.rewrite.updateInfo = choices.updateInfo;
    switch (choices.samples) {
    case RunChoices::Samples::All:
        break;
    case RunChoices::Samples::Chosen: {
        // The names are kept as QString and go into the request as UTF-8 bytes, the reverse of the
        // conversion SampleNamesReader makes.
        ListedSamples listed;
        for (const QString &name : choices.chosen)
            listed.names.append(name.toUtf8());
        request.samples = std::move(listed);
        break;
    }
    case RunChoices::Samples::SamplesFile:
    case RunChoices::Samples::GroupsFile:
        if (!applySampleFile(choices.samples, choices.sampleFile, request.samples, problem))
            return false;
        break;
    }
    if (choices.regions.isEmpty())
        return true;
    // Set only for a non-empty text, so without regions the request's line selection stays as the
    // caller left it.
    request.lines.selectRegions = true;
    return readRegions(choices.regions, request.lines.regions, problem);
}

namespace {

// Every choice but the folder, in words.
QStringList summaryParts(const RunChoices &choices)
{
    QStringList parts;
    if (const QString samples = samplesSummary(choices); !samples.isEmpty())
        parts.append(samples);
    if (choices.format != OutputFiles::Format::SameAsInput)
        parts.append(formatChoiceOf(choices.format).text);
    if (choices.altOnly)
        parts.append(QStringLiteral("ALT-only"));
    // -r's list is comma-separated.
    if (!choices.regions.isEmpty())
        parts.append(QStringLiteral("%1 %2").arg(choices.regions.contains(QLatin1Char(','))
                                                     ? QStringLiteral("regions")
                                                     : QStringLiteral("region"),
                                                 choices.regions));
    if (choices.updateInfo)
        parts.append(QStringLiteral("INFO recounted"));
    if (!choices.sampleStats)
        parts.append(QStringLiteral("no statistics"));
    return parts;
}

// The test is on outputFolder and not on folder, because choicesShortText passes a name even when
// no folder was chosen.
QString summaryWithFolder(const RunChoices &choices, const QString &folder)
{
    QStringList parts = summaryParts(choices);
    if (!choices.outputFolder.isEmpty())
        parts.append(QStringLiteral("in %1").arg(folder));
    return parts.join(QStringLiteral(" · "));
}

} // namespace

QString choicesSummaryText(const RunChoices &choices)
{
    return summaryWithFolder(choices, QDir::toNativeSeparators(choices.outputFolder));
}

QString choicesShortText(const RunChoices &choices)
{
    // For /data/out this gives "out". An empty path stands for the current directory in QDir, but
    // that name is then not used.
    return summaryWithFolder(choices, QDir(choices.outputFolder).dirName());
}

QString countText(qint64 count)
{
    // The locale is fixed, so 2504 reads "2,504" whatever the system's own settings are.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(count);
}
