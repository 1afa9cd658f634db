#ifndef WRITTENFILESDIALOG_H
#define WRITTENFILESDIALOG_H

#include "writtentexts.h"

#include <QDialog>

class QPushButton;

namespace Ui {
class WrittenFilesDialog;
}

// What a run wrote, a row per file: its samples, its data lines, its index
// and, where the run counted them, its samples' numbers, sortable, with a
// chart of one of them across the files above; the table can be saved.
class WrittenFilesDialog : public QDialog
{
    Q_OBJECT

public:
    // tablePath: where Save table… first offers to write.
    WrittenFilesDialog(const QList<WrittenFile> &files, const QList<CountedSample> &samples,
                       const QString &tablePath, QWidget *parent = nullptr);
    ~WrittenFilesDialog() override;

    QPushButton *showFilesButton() const { return showFiles; }

signals:
    void showFilesClicked();

private slots:
    void on_saveTableButton_clicked();

private:
    void fillTable();
    void showMeasure(int choice);

    Ui::WrittenFilesDialog *ui;
    QPushButton *showFiles;
    const ResultTable table;
    const QString tablePath;
};

#endif // WRITTENFILESDIALOG_H
