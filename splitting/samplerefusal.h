#ifndef SAMPLEREFUSAL_H
#define SAMPLEREFUSAL_H

#include "failure.h"
#include "sampleplan.h"

#include <QByteArray>
#include <QList>

// The failure a sample plan's refusal makes of a run. A name not found
// comes with the input's names nearest to it, for a typo.
Failure sampleRefusalFailure(SampleRefusal refusal, const QByteArray &subject, const QByteArray &file,
                             const QList<QByteArray> &names);

#endif // SAMPLEREFUSAL_H
