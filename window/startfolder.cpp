/*
 * Takes the first path that yields an existing folder, testing each as a directory before trying
 * it as a file.
 */
#include "startfolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString startFolderOf(const QString &path)
{
    // QDir takes an empty path as the working directory, which would pass as existing.
    if (path.isEmpty())
        return QString();
    const QDir directory(path);
    if (directory.exists())
        return directory.absolutePath();
    const QFileInfo file(path);
    if (file.exists())
        return file.absolutePath();
    return QString();
}

} // namespace

QString dialogStartFolder(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (const QString folder = startFolderOf(path); !folder.isEmpty())
            return folder;
    }
    return QString();
}
