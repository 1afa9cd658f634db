#ifndef INDEXEDBCFSOURCE_H
#define INDEXEDBCFSOURCE_H

#include "bytesource.h"
#include "regions.h"

#include <memory>

// What the regions need of a BCF file with an up-to-date path.csi beside it:
// its header, then the records whose POS lies in a region, found through the
// index, each once and in file order. Null, with error 0, when the file is no
// regular BCF file or has no such index; null with an errno code when it
// cannot be opened.
std::unique_ptr<ByteSource> openIndexedBcfSource(FileSystem &fileSystem, const QByteArray &path,
                                                 RegionFilter &regions, int &error);

#endif // INDEXEDBCFSOURCE_H
