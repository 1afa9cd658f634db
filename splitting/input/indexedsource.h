#ifndef INDEXEDSOURCE_H
#define INDEXEDSOURCE_H

#include "bytesource.h"

#include <memory>

// A BGZF-compressed VCF file with an up-to-date index beside it (path.csi or
// path.tbi): its header lines, then, once narrowed, the data lines of the
// regions (see ByteSource::narrowTo()). Null, with error 0, when the file has no such index (or is no
// regular BGZF file); null with an errno code when it cannot be opened.
std::unique_ptr<ByteSource> openIndexedSource(FileSystem &fileSystem, const QByteArray &path, int &error);

#endif // INDEXEDSOURCE_H
