#ifndef OUTPUTOPTIONS_H
#define OUTPUTOPTIONS_H

// The options that choose the files written: their folder, kind and index.
// Each fills options.request, or refuses (options.problem) and returns false;
// name is the option as written.

#include "options.h"

#include <QByteArray>

// -O: v, u, or z or b and perhaps a level.
bool parseFormat(const QByteArray &name, const QByteArray &value, Options &options);
// -o DIR.
bool parseOutput(const QByteArray &name, const QByteArray &value, Options &options);
// --index tbi|csi.
bool parseIndex(const QByteArray &value, Options &options);
// -W, -Wtbi, -W=csi, --write-index=tbi: value as joined, empty for -W alone.
bool parseWriteIndex(const QByteArray &name, const QByteArray &value, Options &options);

#endif // OUTPUTOPTIONS_H
