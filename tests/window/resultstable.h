#ifndef RESULTSTABLE_H
#define RESULTSTABLE_H

// Reading the results dialog's table as the user sees it.

#include <QHeaderView>
#include <QStringList>
#include <QTableWidget>

// The stats columns, in their order.
inline const QStringList statsHeadings{"Het", "Hom ALT", "Missing", "Ts/Tv", "Singletons", "Mean depth"};

// A column's texts, top to bottom.
inline QStringList columnTexts(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(table->item(row, column)->text());
    return texts;
}

// -1 when the table has no such heading.
inline int headingColumn(const QTableWidget *table, const QString &heading)
{
    for (int column = 0; column < table->columnCount(); ++column) {
        if (table->horizontalHeaderItem(column)->text() == heading)
            return column;
    }
    return -1;
}

#endif // RESULTSTABLE_H
