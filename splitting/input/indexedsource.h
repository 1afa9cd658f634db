#ifndef INDEXEDSOURCE_H
#define INDEXEDSOURCE_H

#include "bytesource.h"
#include "regions.h"

#include <memory>

// What the regions need of a BGZF-compressed file with an up-to-date index
// beside it (path.csi or path.tbi): its header lines, then the data lines
// that meet a region, found through the index, each once and in file order. A region whose whole text is a contig of the header's ##contig
// lines is taken as that contig, as a whole read does. Null, with error 0, when the file has no such index (or is no
// regular BGZF file); null with an errno code when it cannot be opened.
std::unique_ptr<ByteSource> openIndexedSource(FileSystem &fileSystem, const QByteArray &path,
                                              RegionFilter &regions, int &error);

#endif // INDEXEDSOURCE_H
