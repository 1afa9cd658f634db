#ifndef INDEXEDBCFSOURCE_H
#define INDEXEDBCFSOURCE_H

#include "bytesource.h"

// A BCF file with an up-to-date path.csi beside it: its header, then, once
// narrowed, the records of the regions (see ByteSource::narrowTo()). None,
// with failure 0, when the file is no regular BCF file or has no such index.
SourceOpening openIndexedBcfSource(FileSystem &fileSystem, const QByteArray &path);

#endif // INDEXEDBCFSOURCE_H
