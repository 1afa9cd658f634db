#ifndef INDEXBUILDER_H
#define INDEXBUILDER_H

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class FileSystem;

// Writes indexPaths[i], the index of the compressed VCF file paths[i], for
// every file, two files at a time, until stopRequested() (asked on the
// calling thread only) turns true. Returns why a file could not be indexed,
// empty when none failed; then some indexes may be missing or partial.
QString buildIndexes(FileSystem &fileSystem, const QList<QByteArray> &paths, const QList<QByteArray> &indexPaths,
                     bool csi, const std::function<bool()> &stopRequested);

#endif // INDEXBUILDER_H
