#ifndef INPUTOPENER_H
#define INPUTOPENER_H

#include "bytesource.h"
#include "gzipsource.h"
#include "header.h"
#include "linereader.h"
#include "regions.h"

#include <QByteArray>

#include <cstddef>
#include <memory>

// Opens path to read it whole, by its first bytes, whatever its name: as BCF
// (handed on as VCF text), gzip or as it is. Fails with an errno code,
// ECANCELED when a stop ended a wait for the first bytes. gzip: how a gzip
// file is read.
SourceOpening openSource(FileSystem &fileSystem, const QByteArray &path, const StopCheck &stop,
                         const GzipReading &gzip = GzipReading());

// Regions or targets as the user gave them, before they meet an input.
struct RegionChoice
{
    bool given = false;
    QList<Region> regions;
    RegionOverlap overlap = RegionOverlap::Record;
    bool exclude = false;
};

// How the input is read: gzip's read-ahead, and the size of each read.
struct InputReading
{
    GzipReading gzip;
    size_t chunkSize = LineReader::defaultChunkSize;
};

// One input as a run reads it, settled once when it is opened: its header,
// read once, and the regions and targets resolved once against the contig
// names it declares, which every kind of source then reads by.
struct OpenedInput
{
    std::unique_ptr<LineReader> lines;  // at the first data line when headerFound
    HeaderReader header;
    bool headerFound = false;
    QList<QByteArray> declaredContigs;
    std::unique_ptr<RegionFilter> regions;  // null without regions, as targets
    std::unique_ptr<RegionFilter> targets;
    QByteArray unfitIndex;  // the index beside it that did not fit it: it is read whole
};

// Opens path and reads its header. With regions, a compressed file with an
// up-to-date index that fits it is read only where they lie; otherwise the
// whole file is read (see openSource()), and fails as that does. The
// header's absence is left to the caller (headerFound, and the reader's
// state).
Opening<OpenedInput> openInput(FileSystem &fileSystem, const QByteArray &path, const RegionChoice &regions,
                               const RegionChoice &targets, const StopCheck &stop, const InputReading &reading);

#endif // INPUTOPENER_H
