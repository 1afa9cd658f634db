#ifndef OUTCOMEJSON_H
#define OUTCOMEJSON_H

// ostrel-split --json: a run's outcome, or a plan, as one JSON object for
// programs to read (docs/json.md). Field names and kinds are
// fixed; the texts beside them are the messages a person reads.

#include "split.h"
#include "splitplan.h"

#include <QByteArray>

// signalNumber: the signal that stopped the run, 0 if none.
QByteArray outcomeJson(const SplitRequest &request, const SplitOutcome &outcome, int signalNumber);
QByteArray planJson(const SplitRequest &request, const SplitPlanOutcome &plan);

// The outcome a plan stands for, for its messages: failed, stopped before
// anything was made, or done.
SplitOutcome planAsOutcome(const SplitPlanOutcome &plan);

#endif // OUTCOMEJSON_H
