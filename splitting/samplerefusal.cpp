/*
 * Plans a run's files and turns a refused plan into a Failure: planRunFiles has planSamples fill
 * the plan, and hands a refusal with its subject, group file and the input's names to
 * sampleRefusalFailure.
 */
#include "samplerefusal.h"

#include "nearestnames.h"

namespace {

Failure::Kind failureKind(SampleRefusal refusal)
{
    // None shares NoneChosen's result, NoSamplesChosen, so callers must rule None out first, as
    // planRunFiles does.
    switch (refusal) {
    case SampleRefusal::None:
    case SampleRefusal::NoneChosen:
        break;
    case SampleRefusal::NotFound:
        return Failure::Kind::SampleNotFound;
    case SampleRefusal::NameUsedTwice:
        return Failure::Kind::NameUsedTwice;
    case SampleRefusal::SampleListedTwice:
        return Failure::Kind::SampleListedTwice;
    case SampleRefusal::SampleRenamedTwice:
        return Failure::Kind::SampleRenamedTwice;
    case SampleRefusal::ColumnNameTwice:
        return Failure::Kind::ColumnNameTwice;
    case SampleRefusal::EmptyGroupFileName:
        return Failure::Kind::EmptyGroupFileName;
    }
    return Failure::Kind::NoSamplesChosen;
}

} // namespace

Failure sampleRefusalFailure(SampleRefusal refusal, const QByteArray &subject, const QByteArray &file,
                             const QList<QByteArray> &names)
{
    Failure why;
    why.kind = failureKind(refusal);
    why.subject = subject;
    // For other refusals the file is dropped, even when the caller passes one.
    if (refusal == SampleRefusal::SampleListedTwice || refusal == SampleRefusal::SampleRenamedTwice
        || refusal == SampleRefusal::ColumnNameTwice)
        why.path = file;
    if (refusal == SampleRefusal::NotFound)
        why.nearest = nearestNames(names, subject);
    return why;
}

Failure planRunFiles(const QList<QByteArray> &names, const SampleChoice &samples, bool forceSamples, SamplePlan &plan,
                     QList<QByteArray> &unknown)
{
    QByteArray subject;
    QByteArray groupFile;
    // Names the input lacks go before planning, so that they do not refuse the whole plan; without
    // forceSamples, unknown is left untouched.
    const SampleChoice chosen = forceSamples ? knownSamplesOnly(names, samples, unknown) : samples;
    const SampleRefusal refused = planSamples(names, chosen, plan, subject, &groupFile);
    // A default Failure stands for a plan that was made.
    return refused == SampleRefusal::None ? Failure() : sampleRefusalFailure(refused, subject, groupFile, names);
}
