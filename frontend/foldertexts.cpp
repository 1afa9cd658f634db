#include "foldertexts.h"

#include <QFile>

// The last name tried is the first one with their count after it.
QString takenFoldersText(const Failure &failure)
{
    const QByteArray last = failure.path;
    const QByteArray first = last.chopped(QByteArray::number(failure.count).size());
    return QStringLiteral("%1 to %2: all %3 folders exist already")
        .arg(QFile::decodeName(first), QFile::decodeName(last))
        .arg(failure.count);
}
