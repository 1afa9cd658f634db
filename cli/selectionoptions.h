#ifndef SELECTIONOPTIONS_H
#define SELECTIONOPTIONS_H

// The options that choose what goes into the files: samples or groups,
// regions, kept tags. Each fills options.split, or refuses (options.problem)
// and returns false.

#include "options.h"

#include <QByteArray>

enum class SampleSource { List, File, GroupsFile };

enum class RegionKind { Regions, Targets };

// -r REGIONS or -R FILE (fromFile); -t [^]TARGETS or -T [^]FILE.
bool parseRegionOption(RegionKind kind, bool fromFile, const QByteArray &value, Options &options);
// --regions-overlap or --targets-overlap (name): 0, 1, 2 or pos, record, variant.
bool parseOverlap(const QByteArray &name, const QByteArray &value, RegionOverlap &overlap, Options &options);
// -s LIST, -S FILE or -G FILE; name: the option as written.
bool parseSampleOption(SampleSource source, const QByteArray &name, const QByteArray &value, Options &options);
// -i EXPR or -e EXPR; name: the option as written.
bool parseFilter(const QByteArray &name, const QByteArray &value, Options &options);
// -k LIST; name: the option as written.
bool parseKeepTags(const QByteArray &name, const QByteArray &value, Options &options);
// --fill-tags LIST; name: the option as written.
bool parseFillTagsOption(const QByteArray &name, const QByteArray &value, Options &options);

#endif // SELECTIONOPTIONS_H
