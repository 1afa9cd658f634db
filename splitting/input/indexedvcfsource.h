#ifndef INDEXEDVCFSOURCE_H
#define INDEXEDVCFSOURCE_H

#include "bytesource.h"

// A BGZF-compressed VCF file with an up-to-date index beside it (path.csi or
// path.tbi): its header lines, then, once narrowed, the data lines of the
// regions (see ByteSource::narrowTo()). None, with failure 0, when the file
// has no such index (or is no regular BGZF file).
SourceOpening openIndexedVcfSource(FileSystem &fileSystem, const QByteArray &path);

#endif // INDEXEDVCFSOURCE_H
