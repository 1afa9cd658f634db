#ifndef SOURCEOPENER_H
#define SOURCEOPENER_H

#include "bytesource.h"
#include "gzipsource.h"

#include <QByteArray>

#include <cstddef>
#include <memory>

class RegionFilter;

// Opens the input and chooses how to read it: with regions, a compressed
// file with an up-to-date index beside it is read only where the regions
// need; otherwise by its first bytes, whatever its name, as BCF (handed on
// as VCF text), gzip or as it is.
// Returns null on failure and sets error: an errno code, ECANCELED when a
// stop ended a wait for the first bytes. gzip: how a gzip file is read.
std::unique_ptr<ByteSource> openSource(FileSystem &fileSystem, const QByteArray &path, RegionFilter *regions,
                                       const StopCheck &stop, int &error, const GzipReading &gzip = GzipReading());

#endif // SOURCEOPENER_H
