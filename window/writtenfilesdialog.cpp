#include "writtenfilesdialog.h"
#include "ui_writtenfilesdialog.h"

#include "writtentexts.h"

#include <QHeaderView>
#include <QPushButton>

namespace {

// Counts right-aligned, so their digits line up.
QTableWidgetItem *cellItem(const QString &text, bool count)
{
    auto *item = new QTableWidgetItem(text);
    if (count)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

WrittenFilesDialog::WrittenFilesDialog(const QList<WrittenFile> &files, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::WrittenFilesDialog)
    , showFiles(nullptr)
{
    ui->setupUi(this);
    showFiles = ui->buttonBox->addButton(tr("Show files"), QDialogButtonBox::ActionRole);
    showFiles->setObjectName(QStringLiteral("showFilesButton"));
    connect(showFiles, &QPushButton::clicked, this, &WrittenFilesDialog::showFilesClicked);
    ui->totalsLabel->setText(writtenTotalsText(files));
    const bool genotypes = hasGenotypeCounts(files);
    const QStringList headings = writtenFileHeadings(genotypes);
    QTableWidget *table = ui->filesTable;
    table->setColumnCount(int(headings.size()));
    table->setHorizontalHeaderLabels(headings);
    table->setRowCount(int(files.size()));
    // File, samples and index are names; the rest counts.
    const QList<int> nameColumns{0, 1, 3};
    for (int row = 0; row < files.size(); ++row) {
        const QStringList cells = writtenFileCells(files.at(row), genotypes);
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, cellItem(cells.at(column), !nameColumns.contains(column)));
    }
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
}

WrittenFilesDialog::~WrittenFilesDialog()
{
    delete ui;
}
