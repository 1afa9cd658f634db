#ifndef OPTIONTABLE_H
#define OPTIONTABLE_H

// Every option of ostrel-split, once. The parser takes its names, how their
// values join them and which options exclude which from here, and --help,
// the man page's synopsis and OPTIONS, docs/options.md and the bash and zsh
// completions are all made from it: an option is one entry.

#include <QByteArray>
#include <QList>

enum class OptionId { Output, Format, Index, WriteIndex, NoIndex, Samples, SamplesFile, GroupsFile, ForceSamples,
                      KeepTags, AltOnly, TrimAltAlleles, TrimUnseenAllele, UpdateInfo, FillTags, Summary, Stats,
                      Include, Exclude, Regions, RegionsFile, RegionsOverlap, Targets, TargetsFile, TargetsOverlap, Threads,
                      Quiet, Json, Plan, Help, Version };

// What a shell offers as the option's value.
enum class Complete { Nothing, Words, File, Folder };

// How a value is given with the option. Every long name takes
// --name=VALUE too.
enum class Joins {
    Apart,    // the next argument: -s A, --samples A
    OrApart,  // also joined to the short name: -Oz, -@4
    Only,     // optional, and given only joined: -W, -Wtbi, -W=tbi
};

// How the usage line shows the option: in brackets of its own, as an
// alternative in the previous option's brackets, or not at all.
enum class Usage { Own, OrPrevious, Hidden };

struct OptionEntry
{
    OptionId id;
    const char *shortName;  // "-o"; "" when none
    const char *longName;   // "--output"; "" when none
    // The value's syntax, "DIR", "tbi|csi", "[^]LIST": upper case is a
    // placeholder, the rest is typed as it stands. "" for an option without.
    const char *value;
    Joins joins;
    // The options it is not given with, space-separated; its own name when
    // it is given once at most. Each names the other too.
    const char *excludes;
    // --help's text, one paragraph (wrapped when printed). "": described
    // together with the next entry.
    const char *help;
    // The man page's paragraph, roff; "": the help text.
    const char *man;
    Complete complete;
    const char *words;  // Complete::Words: the values, space-separated
    Usage usage;
    // docs/options.md's text beyond the help, Markdown; "": none.
    const char *details;
};

extern const OptionEntry optionTable[];
extern const int optionCount;

// Whether the entry's value is optional: given only joined to the option
// (-Wtbi, -W=tbi, --write-index=tbi), as getopt takes it.
bool hasOptionalValue(const OptionEntry &entry);

// The entries an entry excludes, itself among them when given once at most.
QList<const OptionEntry *> excludedEntries(const OptionEntry &entry);

// The entry of "-o" or "--output", or null.
const OptionEntry *findOptionEntry(const QByteArray &name);

#endif // OPTIONTABLE_H
