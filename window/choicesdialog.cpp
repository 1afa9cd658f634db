/*
 * Lets the user edit a copy of the run's choices, with a checkable list of the input's samples
 * that is filled once a reader reports the names. Until then the chosen names wait in
 * chosenUnread; showNames() later turns them, or a samples or groups file, into checks. sampleKind
 * says which source counts, and since checking rows resets it to Chosen, code that applies a file
 * sets it again afterwards. Handlers end in updateState(), which rebuilds the result through
 * choices() and decides whether OK is enabled. Nothing is handed back until the caller asks for
 * choices().
 */
#include "choicesdialog.h"
#include "ui_choicesdialog.h"

#include "samplenames.h"
#include "splittexts.h"
#include "startfolder.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

namespace {

// The samples a samples or groups file names, as read into a choice.
QStringList samplesNamedIn(const SampleChoice &samples)
{
    // A choice that holds neither sets nor groups gives an empty list. A sample named in two sets
    // appears twice, which checkOnly() absorbs when it checks rows.
    QStringList named;
    if (const auto *sets = std::get_if<SampleSets>(&samples)) {
        for (const SampleSet &set : sets->sets) {
            for (const QByteArray &sample : set.samples)
                named.append(QString::fromUtf8(sample));
        }
    }
    if (const auto *groups = std::get_if<SampleGroups>(&samples)) {
        for (const GroupEntry &entry : groups->entries)
            named.append(QString::fromUtf8(entry.sample));
    }
    return named;
}

} // namespace

ChoicesDialog::ChoicesDialog(const RunChoices &choices, const QString &inputPath, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ChoicesDialog)
    , names(new QStandardItemModel(this))
    , shown(new QSortFilterProxyModel(this))
    , reader(new SampleNamesReader(this))
    , inputPath(inputPath)
{
    ui->setupUi(this);
    // The list view sees only the filtered proxy, while the checks live in the source model. Rows
    // hidden by the filter therefore keep their state and still count in choices().
    shown->setSourceModel(names);
    shown->setFilterCaseSensitivity(Qt::CaseInsensitive);
    ui->sampleList->setModel(shown);
    // The format's number is stored as item data: showChoices() finds the entry by it and
    // choices() casts it back, so the order of the entries doesn't matter.
    for (const FormatChoice &format : formatChoices())
        ui->formatBox->addItem(format.text, int(format.format));
    auto *files = new QMenu(ui->loadButton);
    files->addAction(tr("Samples file (-S)…"), this, [this] { loadSampleFile(RunChoices::Samples::SamplesFile); })
        ->setObjectName(QStringLiteral("loadSamplesFile"));
    files->addAction(tr("Groups file (-G)…"), this, [this] { loadSampleFile(RunChoices::Samples::GroupsFile); })
        ->setObjectName(QStringLiteral("loadGroupsFile"));
    ui->loadButton->setMenu(files);
    connect(ui->buttonBox->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            &ChoicesDialog::restoreDefaults);
    connect(names, &QStandardItemModel::itemChanged, this, &ChoicesDialog::itemChanged);
    connect(reader, &SampleNamesReader::namesRead, this, [this](const QStringList &read, const Failure &failure) {
        showNames(read, failure ? sampleNamesFailureText(failure) : QString());
    });
    // This comes before the read because showNames() relies on sampleKind, chosenUnread and
    // sampleFile being set.
    showChoices(choices);
    ui->samplesState->setText(tr("Reading the samples from the input's header…"));
    // When no read starts, showNames() is called directly to end the reading state. namesShown()
    // is then emitted before a caller can connect to it, so callers need to look at namesKnown()
    // first.
    if (!reader->read(inputPath))
        showNames(QStringList(), tr("The samples show here once the path names a file; until then they stay as chosen."));
}

ChoicesDialog::~ChoicesDialog()
{
    delete ui;
}

void ChoicesDialog::showChoices(const RunChoices &choicesShown)
{
    sampleKind = choicesShown.samples;
    sampleFile = choicesShown.sampleFile;
    chosenUnread = choicesShown.chosen;
    note.clear();
    ui->folderEdit->setText(choicesShown.outputFolder);
    ui->formatBox->setCurrentIndex(ui->formatBox->findData(int(choicesShown.format)));
    ui->altOnlyBox->setChecked(choicesShown.altOnly);
    ui->sampleStatsBox->setChecked(choicesShown.sampleStats);
    ui->updateInfoBox->setChecked(choicesShown.updateInfo);
    ui->regionsEdit->setText(choicesShown.regions);
    if (names->rowCount() > 0) {
        if (sampleKind == RunChoices::Samples::Chosen)
            checkOnly(chosenUnread);
        else
            checkShown(true);
    }
    updateState();
}

void ChoicesDialog::showNames(const QStringList &sampleNames, const QString &notRead)
{
    reading = false;
    settingChecks = true;
    for (const QString &name : sampleNames) {
        auto *item = new QStandardItem(name);
        item->setCheckable(true);
        item->setEditable(false);
        item->setCheckState(Qt::Checked);
        names->appendRow(item);
    }
    settingChecks = false;
    // Kept aside because checkOnly() sets sampleKind to Chosen. For a samples or groups file the
    // kind is put back below, so the run still gets the file and not a list of names. For All
    // nothing is left to do, as new rows start checked.
    const RunChoices::Samples kind = sampleKind;
    if (kind == RunChoices::Samples::Chosen) {
        const QStringList missing = checkOnly(chosenUnread);
        if (!missing.isEmpty())
            note = tr("Not in this input, so left out: %1").arg(missing.join(QStringLiteral(", ")));
    } else if (kind != RunChoices::Samples::All) {
        SampleChoice samples;
        QString problem;
        if (applySampleFile(kind, sampleFile, samples, problem))
            checkOnly(samplesNamedIn(samples));
        sampleKind = kind;
    }
    // The reason for a failed read replaces the note: with no rows, checkOnly() reports every
    // chosen name as missing, which would mislead here.
    if (!notRead.isEmpty())
        note = notRead;
    updateState();
    emit namesShown();
}

// Each row takes its name out of the set, and whatever remains was not found. With rows A, B, C
// and wanted B, Z, A, rows A and B are checked, C is unchecked and Z is returned. The result
// follows the order of wanted, not of the set.
QStringList ChoicesDialog::checkOnly(const QStringList &wanted)
{
    QSet<QString> left(wanted.cbegin(), wanted.cend());
    // Without this guard each changed row would run itemChanged(), clearing the note and
    // rebuilding the whole state once per sample.
    settingChecks = true;
    for (int row = 0; row < names->rowCount(); ++row) {
        QStandardItem *item = names->item(row);
        item->setCheckState(left.remove(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    settingChecks = false;
    sampleKind = RunChoices::Samples::Chosen;
    QStringList missing;
    for (const QString &name : wanted) {
        if (left.contains(name))
            missing.append(name);
    }
    return missing;
}

// The rows the filter shows; with no filter, every sample.
void ChoicesDialog::checkShown(bool checked)
{
    settingChecks = true;
    for (int row = 0; row < shown->rowCount(); ++row)
        names->itemFromIndex(shown->mapToSource(shown->index(row, 0)))->setCheckState(checked ? Qt::Checked
                                                                                               : Qt::Unchecked);
    settingChecks = false;
    // One update stands for all rows. It has to follow the reset of settingChecks, or
    // itemChanged() would return at once.
    itemChanged(nullptr);
}

void ChoicesDialog::itemChanged(QStandardItem *)
{
    if (settingChecks)
        return;
    // A check changed by hand ends a samples or groups file's hold on the choice. sampleFile is
    // kept, but only as a starting folder for the next file dialog.
    sampleKind = RunChoices::Samples::Chosen;
    note.clear();
    updateState();
}

void ChoicesDialog::on_selectAllButton_clicked()
{
    checkShown(true);
}

void ChoicesDialog::on_selectNoneButton_clicked()
{
    checkShown(false);
}

// Names one a line, or separated by commas, tabs or blanks, as lists are
// copied from a spreadsheet or a samples file.
void ChoicesDialog::on_pasteButton_clicked()
{
    // A run of separators counts as one, so "A, B" followed by a line break and "C" gives A, B and
    // C.
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    const QStringList pasted = QGuiApplication::clipboard()->text().split(separators, Qt::SkipEmptyParts);
    if (pasted.isEmpty()) {
        note = tr("The clipboard holds no sample names: copy them first (one a line, or separated by commas, tabs or "
                  "blanks).");
        updateState();
        return;
    }
    // With no rows to check, the pasted names are stored as they are. choices() returns them
    // unverified, and showNames() matches them if the input's names arrive later.
    if (names->rowCount() == 0) {
        chosenUnread = pasted;
        sampleKind = RunChoices::Samples::Chosen;
        note.clear();
    } else {
        const QStringList missing = checkOnly(pasted);
        note = missing.isEmpty() ? QString()
                                 : tr("Not in the input, so left out: %1").arg(missing.join(QStringLiteral(", ")));
    }
    updateState();
}

void ChoicesDialog::loadSampleFile(RunChoices::Samples kind)
{
    const QString path = QFileDialog::getOpenFileName(
        this, kind == RunChoices::Samples::GroupsFile ? tr("Groups file (-G)") : tr("Samples file (-S)"),
        dialogStartFolder({sampleFile, inputPath}));
    if (path.isEmpty())
        return;
    SampleChoice samples;
    QString problem;
    // A file that can't be applied changes only the note; the checks and the earlier kind stay.
    if (!applySampleFile(kind, path, samples, problem)) {
        note = problem;
        updateState();
        return;
    }
    const QStringList missing = checkOnly(samplesNamedIn(samples));
    // Must come after checkOnly(), which has just set the kind to Chosen.
    sampleKind = kind;
    sampleFile = path;
    // With an empty list every name would count as missing, so nothing is said then.
    note = missing.isEmpty() || names->rowCount() == 0
        ? QString()
        : tr("Not in the input: %1").arg(missing.join(QStringLiteral(", ")));
    updateState();
}

void ChoicesDialog::on_folderButton_clicked()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Folder for the sample folder"),
                                                             dialogStartFolder({ui->folderEdit->text(), inputPath}));
    if (!folder.isEmpty())
        ui->folderEdit->setText(folder);
    updateState();
}

void ChoicesDialog::on_besideButton_clicked()
{
    // An empty folder stands for beside the input: MainWindow then gives the worker no output
    // directory.
    ui->folderEdit->clear();
    updateState();
}

void ChoicesDialog::on_filterEdit_textChanged(const QString &text)
{
    // The text is matched literally, so characters such as "." or "*" have no special meaning.
    shown->setFilterFixedString(text);
}

void ChoicesDialog::on_regionsEdit_textChanged(const QString &)
{
    updateState();
}

void ChoicesDialog::restoreDefaults()
{
    // The filter goes first because showChoices() checks only the rows shown; hidden ones would
    // otherwise stay unchecked.
    ui->filterEdit->clear();
    showChoices(RunChoices());
}

RunChoices ChoicesDialog::choices() const
{
    RunChoices made;
    made.samples = sampleKind;
    made.sampleTotal = names->rowCount();
    // No rows needs its own branch: in the one below, zero checked out of zero rows would pass as
    // every sample and drop the unread names.
    if (sampleKind == RunChoices::Samples::Chosen && names->rowCount() == 0) {
        made.chosen = chosenUnread;
    } else if (sampleKind == RunChoices::Samples::Chosen) {
        for (int row = 0; row < names->rowCount(); ++row) {
            if (names->item(row)->checkState() == Qt::Checked)
                made.chosen.append(names->item(row)->text());
        }
        // Every sample is the run's default.
        if (made.chosen.size() == names->rowCount()) {
            // With 3 of 3 rows checked the result is All with no names; with 2 of 3 it stays
            // Chosen and lists both.
            made.samples = RunChoices::Samples::All;
            made.chosen.clear();
        }
    }
    if (sampleKind == RunChoices::Samples::SamplesFile || sampleKind == RunChoices::Samples::GroupsFile)
        made.sampleFile = sampleFile;
    made.outputFolder = ui->folderEdit->text();
    made.format = OutputFiles::Format(ui->formatBox->currentData().toInt());
    made.altOnly = ui->altOnlyBox->isChecked();
    made.sampleStats = ui->sampleStatsBox->isChecked();
    made.updateInfo = ui->updateInfoBox->isChecked();
    made.regions = ui->regionsEdit->text().trimmed();
    return made;
}

// What the samples come to, and whether the choices can be taken: some
// sample chosen, the regions readable.
void ChoicesDialog::updateState()
{
    const RunChoices made = choices();
    QString problem;
    // Blank regions skip the check and leave problem empty, which also clears an earlier message.
    const bool regionsRead = made.regions.isEmpty() || checkRegions(made.regions, problem);
    ui->regionsProblem->setText(problem);
    const bool someSample = made.samples != RunChoices::Samples::Chosen || !made.chosen.isEmpty();
    // Only the sample fields are copied, so the summary says nothing of folder, format or regions.
    RunChoices samplesOnly;
    samplesOnly.samples = made.samples;
    samplesOnly.chosen = made.chosen;
    samplesOnly.sampleFile = made.sampleFile;
    samplesOnly.sampleTotal = made.sampleTotal;
    QString state = reading                                    ? tr("Reading the samples from the input's header…")
        : made.samples == RunChoices::Samples::All ? tr("Every sample gets a file.")
                                                   : choicesSummaryText(samplesOnly);
    // Replaces even the reading message, since OK is disabled for this reason.
    if (!someSample)
        state = tr("Choose at least one sample.");
    if (!note.isEmpty())
        state += QLatin1Char(' ') + note;
    ui->samplesState->setText(state);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(regionsRead && someSample);
}
