#ifndef WARNINGTEXTS_H
#define WARNINGTEXTS_H

// The notes and warnings a run or a plan tells beside its outcome.

#include "split.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A name as the user can see it: quoted when empty, when spaces at its ends
// would otherwise be lost on screen, or when it holds a character that hides.
QString shownName(const QByteArray &name);

// "Note: no sample NA0001 in the input; left out", of --force-samples.
QString unknownSamplesText(const QList<QByteArray> &unknown);

// The outcome's notes and warnings ("Note: ...", "Not indexed: ..."), in
// the order outcomeTexts tells them; a plan tells those its header gives.
QStringList warningTexts(const SplitOutcome &outcome);

#endif // WARNINGTEXTS_H
