#ifndef CHOICESDIALOG_H
#define CHOICESDIALOG_H

#include "runchoices.h"

#include <QDialog>
#include <QSet>

class QSortFilterProxyModel;
class QStandardItem;
class QStandardItemModel;
class SampleNamesReader;

namespace Ui {
class ChoicesDialog;
}

// The choices for the next run, over what the input holds: its samples
// (read from its header while the dialog is open), where the sample folder
// goes, the kind of file, ALT-only lines and regions.
class ChoicesDialog : public QDialog
{
    Q_OBJECT

public:
    ChoicesDialog(const RunChoices &choices, const QString &inputPath, QWidget *parent = nullptr);
    ~ChoicesDialog() override;

    RunChoices choices() const;
    // The input's sample names are read (or could not be).
    bool namesKnown() const { return !reading; }

signals:
    void namesShown();

private slots:
    void on_selectAllButton_clicked();
    void on_selectNoneButton_clicked();
    void on_pasteButton_clicked();
    void on_folderButton_clicked();
    void on_besideButton_clicked();
    void on_filterEdit_textChanged(const QString &text);
    void on_regionsEdit_textChanged(const QString &text);

private:
    void showChoices(const RunChoices &shown);
    // notRead: why the names could not be read, or nothing.
    void showNames(const QStringList &names, const QString &notRead);
    // Checks exactly the named samples the list holds; returns those it lacks.
    QStringList checkOnly(const QStringList &names);
    void checkShown(bool checked);
    void itemChanged(QStandardItem *item);
    void loadSampleFile(RunChoices::Samples kind);
    void restoreDefaults();
    void updateState();

    Ui::ChoicesDialog *ui;
    QStandardItemModel *names;
    QSortFilterProxyModel *shown;
    SampleNamesReader *reader;
    RunChoices::Samples sampleKind = RunChoices::Samples::All;
    QStringList chosenUnread;  // the samples chosen while the names are unknown
    QString sampleFile;
    QString inputPath;         // where the file dialogs open when nothing else is chosen
    QString note;              // what the last paste or file left out
    bool reading = true;
    bool settingChecks = false;
};

#endif // CHOICESDIALOG_H
