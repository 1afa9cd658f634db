#ifndef SAMPLEREFUSAL_H
#define SAMPLEREFUSAL_H

#include "failure.h"
#include "sampleplan.h"
#include "split.h"

#include <QByteArray>
#include <QList>

// The failure a sample plan's refusal makes of a run. A name not found
// comes with the input's names nearest to it, for a typo.
Failure sampleRefusalFailure(SampleRefusal refusal, const QByteArray &subject, const QByteArray &file,
                             const QList<QByteArray> &names);

// The files of a run: plans them from the column line's names and the
// request's choice of samples, or tells why it cannot. With forceSamples,
// the names the input lacks are left out, into unknown.
Failure planRunFiles(const QList<QByteArray> &names, const SampleChoice &samples, bool forceSamples, SamplePlan &plan,
                     QList<QByteArray> &unknown);

#endif // SAMPLEREFUSAL_H
