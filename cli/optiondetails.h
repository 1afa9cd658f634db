/*
 * Declares constant character arrays that are defined elsewhere, so including this header does not
 * copy the texts. The lengths are left open, so sizeof cannot be used on them here. A const array
 * is local to its source file by default, so the definitions need extern or this header's
 * declarations in view.
 */
#ifndef OPTIONDETAILS_H
#define OPTIONDETAILS_H

// The option table's longer texts, docs/options.md's paragraphs beyond
// each option's help, kept apart for their length.

extern const char detailsOutput[];
extern const char detailsFormat[];
extern const char detailsIndex[];
extern const char detailsWriteIndex[];
extern const char detailsSamples[];
extern const char detailsSamplesFile[];
extern const char detailsGroupsFile[];
extern const char detailsForceSamples[];
extern const char detailsKeepTags[];
extern const char detailsAltOnly[];
extern const char detailsTrimAltAlleles[];
extern const char detailsTrimUnseenAllele[];
extern const char detailsUpdateInfo[];
extern const char detailsFillTags[];
extern const char detailsSummary[];
extern const char detailsStats[];
// Id::Include and Id::Targets have no array of their own here.
extern const char detailsExclude[];
extern const char detailsRegions[];
extern const char detailsRegionsFile[];
extern const char detailsRegionsOverlap[];
extern const char detailsTargetsFile[];
extern const char detailsThreads[];
extern const char detailsQuiet[];
extern const char detailsJson[];
extern const char detailsPlan[];

#endif // OPTIONDETAILS_H
