#ifndef WRITTENFILESDIALOG_H
#define WRITTENFILESDIALOG_H

#include "split.h"

#include <QDialog>

class QPushButton;

namespace Ui {
class WrittenFilesDialog;
}

// What a run wrote, a row per file: its samples, its data lines, its index
// and, where the run counted them, its genotypes.
class WrittenFilesDialog : public QDialog
{
    Q_OBJECT

public:
    WrittenFilesDialog(const QList<WrittenFile> &files, QWidget *parent = nullptr);
    ~WrittenFilesDialog() override;

    QPushButton *showFilesButton() const { return showFiles; }

signals:
    void showFilesClicked();

private:
    Ui::WrittenFilesDialog *ui;
    QPushButton *showFiles;
};

#endif // WRITTENFILESDIALOG_H
