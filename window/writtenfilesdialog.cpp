/*
 * Shows a run's results as a sortable table and charts one chosen column of them. The constructor
 * builds the result table once and it never changes after that; fillTable() copies it into the
 * widget, while the chart and the saved file read it directly. Sorting the view therefore alters
 * neither of them.
 */
#include "writtenfilesdialog.h"
#include "ui_writtenfilesdialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>

#include <limits>

namespace {

// The number lies beside the display text under a role of its own, so sorting never has to parse a
// formatted count.
constexpr int numberRole = Qt::UserRole;

// Moves at past the digits and returns them without leading zeros, keeping one digit at least:
// "007" gives "7", "000" gives "0". The view points into text, which must outlive it.
QStringView digitRun(const QString &text, qsizetype &at)
{
    const qsizetype start = at;
    while (at < text.size() && text[at].isDigit())
        ++at;
    QStringView run = QStringView(text).mid(start, at - start);
    while (run.size() > 1 && run.front() == QLatin1Char('0'))
        run = run.mid(1);
    return run;
}

// Runs of digits by their value, as a person reads names: s2 before s10.
// (QCollator's numeric mode needs ICU.)
bool readsBefore(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const QStringView x = digitRun(a, i);
            const QStringView y = digitRun(b, j);
            // Without leading zeros the longer run is the larger number, and equal lengths compare
            // as text, so no run is too long to compare. For s2 and s10 the runs are "2" and "10":
            // 1 < 2, so s2 comes first.
            if (x.size() != y.size())
                return x.size() < y.size();
            if (x != y)
                return x < y;
        } else if (a[i] != b[j]) {
            return a[i] < b[j];
        } else {
            ++i;
            ++j;
        }
    }
    // One name has run out: the one with less left comes first, "s" before "s1". With "s1" and
    // "s01" nothing is left of either, so neither precedes the other, as sorting needs for equals.
    return a.size() - i < b.size() - j;
}

// Sorts by its number where both cells have one (those without first),
// names as a person reads them: s2 before s10.
class ResultItem : public QTableWidgetItem
{
public:
    explicit ResultItem(const ResultCell &cell) : QTableWidgetItem(cell.text)
    {
        if (!cell.number.isValid())
            return;
        setData(numberRole, cell.number);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    bool operator<(const QTableWidgetItem &other) const override
    {
        const QVariant mine = data(numberRole);
        const QVariant theirs = other.data(numberRole);
        if (mine.isValid() && theirs.isValid())
            return mine.toDouble() < theirs.toDouble();
        // Just one has a number; the cell without it counts as smaller.
        if (mine.isValid() != theirs.isValid())
            return theirs.isValid();
        return readsBefore(text(), other.text());
    }
};

} // namespace

WrittenFilesDialog::WrittenFilesDialog(const QList<WrittenFile> &files, const QList<CountedSample> &samples,
                                       const QString &tablePath, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::WrittenFilesDialog)
    , showFiles(nullptr)
    , table(resultTable(files, samples))
    , tablePath(tablePath)
{
    // Also connects on_saveTableButton_clicked() by its name, so the slot and the button must be
    // renamed together.
    ui->setupUi(this);
    showFiles = ui->buttonBox->addButton(tr("Show files"), QDialogButtonBox::ActionRole);
    showFiles->setObjectName(QStringLiteral("showFilesButton"));
    connect(showFiles, &QPushButton::clicked, this, &WrittenFilesDialog::showFilesClicked);
    ui->totalsLabel->setText(writtenTotalsText(files));
    fillTable();
    for (const int column : table.measureColumns)
        ui->measureBox->addItem(table.headings.at(column), column);
    const bool charted = !table.measureColumns.isEmpty();
    ui->measureLabel->setVisible(charted);
    ui->measureBox->setVisible(charted);
    ui->measureChart->setVisible(charted);
    // Connected after the box is filled, because adding the first item already changes the index.
    // The first chart is therefore drawn by the call below.
    connect(ui->measureBox, &QComboBox::currentIndexChanged, this, &WrittenFilesDialog::showMeasure);
    if (charted)
        showMeasure(0);
}

WrittenFilesDialog::~WrittenFilesDialog()
{
    delete ui;
}

// In the files' order until a heading is clicked.
void WrittenFilesDialog::fillTable()
{
    QTableWidget *view = ui->filesTable;
    view->setColumnCount(int(table.headings.size()));
    view->setHorizontalHeaderLabels(table.headings);
    view->setRowCount(int(table.rows.size()));
    for (int row = 0; row < table.rows.size(); ++row) {
        for (int column = 0; column < table.rows[row].size(); ++column)
            view->setItem(row, column, new ResultItem(table.rows[row][column]));
    }
    // Turning sorting on sorts at once by the indicated column, so the indicator is set to none
    // first. Sorting stays off until the cells are in, or setItem() could move a row that is still
    // being filled.
    view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view->setSortingEnabled(true);
    // Row numbers would move with the rows; thousands of rows stay compact.
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->resizeColumnsToContents();
    // A group's file lists its samples.
    view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

// The files' order, whatever the table's.
void WrittenFilesDialog::showMeasure(int choice)
{
    // The entry's data is the column in the table, not its place in the box: choice 0 is column 4
    // when four columns precede the measures.
    const int column = ui->measureBox->itemData(choice).toInt();
    QList<MeasureChart::Bar> bars;
    for (const QList<ResultCell> &row : table.rows) {
        const ResultCell &cell = row.at(column);
        // NaN keeps a place for a file without a value, such as a ts/tv with no transversions, and
        // tells it from a real 0.
        const double value = cell.number.isValid() ? cell.number.toDouble() : std::numeric_limits<double>::quiet_NaN();
        bars.append({row.at(1).text, value, cell.text});
    }
    ui->measureChart->setBars(bars, table.headings.at(column));
}

void WrittenFilesDialog::on_saveTableButton_clicked()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save table"), tablePath,
                                                      tr("Tab-separated values (*.tsv);;All files (*)"));
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    // QSaveFile replaces the file at path only in commit(), so a failed open or write leaves an
    // earlier file there as it was.
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(resultTableTsv(table)) >= 0 && file.commit();
    ui->savedLabel->setText(saved ? tr("Saved %1").arg(QFileInfo(path).fileName())
                                  : tr("Unable to write %1: %2").arg(path, file.errorString()));
}
