/*
 * Answers questions about single table entries, turning the option names stored in an entry into
 * pointers to other entries by a linear search of the table.
 */
#include "optiontable.h"

// What the parser and the documents read of the table's entries.

bool hasOptionalValue(const OptionEntry &entry)
{
    // True for -W alone in the table. -O, whose value may be joined or apart, is Joins::OrApart
    // and does not count as optional.
    return entry.joins == Joins::Only;
}

// Keeps the order of the names in the entry's list and includes the entry itself when it is
// listed, which callers read as "once at most".
QList<const OptionEntry *> excludedEntries(const OptionEntry &entry)
{
    // An empty list splits into one empty name, which finds no entry, so the result is empty. A
    // name that the table lacks is dropped without notice, so a misspelt one simply excludes
    // nothing.
    QList<const OptionEntry *> entries;
    for (const QByteArray &name : QByteArray(entry.excludes).split(' ')) {
        if (const OptionEntry *excluded = findOptionEntry(name))
            entries.append(excluded);
    }
    return entries;
}

// Takes a short or a long name with its hyphens, matched exactly: "-o" and "--output" give the
// same entry, "--out" gives none. The pointer leads into optionTable itself, so callers may
// compare it by address and must not delete it.
const OptionEntry *findOptionEntry(const QByteArray &name)
{
    // Entries lacking a short or long name hold "" there, which an empty name would equal; hence
    // the check for it. If two entries shared a name, the first would win.
    for (int i = 0; i < optionCount; ++i) {
        const OptionEntry &entry = optionTable[i];
        if (!name.isEmpty() && (name == entry.shortName || name == entry.longName))
            return &entry;
    }
    // Null tells the caller that no entry has this name; excludedEntries relies on it to skip such
    // names.
    return nullptr;
}
