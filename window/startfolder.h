#ifndef STARTFOLDER_H
#define STARTFOLDER_H

#include <QString>
#include <QStringList>

// Where a file dialog opens for the first of paths that names something:
// the directory it names, or the directory of the file it names; empty
// (the dialog's default) when none does.
QString dialogStartFolder(const QStringList &paths);

#endif // STARTFOLDER_H
