#ifndef INDEXEDBCFSOURCE_H
#define INDEXEDBCFSOURCE_H

#include "bytesource.h"

#include <memory>

// A BCF file with an up-to-date path.csi beside it: its header, then, once
// narrowed, the records of the regions (see ByteSource::narrowTo()). Null, with error 0, when
// the file is no regular BCF file or has no such index; null with an errno
// code when it cannot be opened.
std::unique_ptr<ByteSource> openIndexedBcfSource(FileSystem &fileSystem, const QByteArray &path, int &error);

#endif // INDEXEDBCFSOURCE_H
