#include "foldertexts.h"

#include <QFile>
#include <QFileInfo>

// The last name tried is the first one with their count after it; it is
// named without the folder they share.
QString takenFoldersText(const Failure &failure)
{
    const QString last = QFile::decodeName(failure.path);
    const QString first = last.chopped(QString::number(failure.count).size());
    return QStringLiteral("%1 to %2: all %3 exist already")
        .arg(first, QFileInfo(last).fileName())
        .arg(failure.count);
}
