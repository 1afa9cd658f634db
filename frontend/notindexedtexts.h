#ifndef NOTINDEXEDTEXTS_H
#define NOTINDEXEDTEXTS_H

#include "split.h"

#include <QString>

// Why a run's files have no indexes, as the warning says it ("Not indexed: ...").
QString notIndexedText(const SplitOutcome::NotIndexed &notIndexed);

#endif // NOTINDEXEDTEXTS_H
