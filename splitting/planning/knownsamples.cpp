// --force-samples: the choice of samples less the names the input lacks.

#include "sampleplan.h"

#include <QSet>

namespace {

// Keeps the known names, telling the others.
class KnownNames
{
public:
    // unknown is the caller's list, held by reference, so names left out are reported while the
    // choice is being filtered.
    KnownNames(const QList<QByteArray> &sampleNames, QList<QByteArray> &unknown)
        : inInput(sampleNames.cbegin(), sampleNames.cend()), unknown(unknown)
    {
    }

    // A name missing from the input is recorded at its first appearance only, which keeps unknown
    // in the order given and free of repeats.
    bool known(const QByteArray &name)
    {
        if (inInput.contains(name))
            return true;
        if (!unknown.contains(name))
            unknown.append(name);
        return false;
    }

    QList<QByteArray> of(const QList<QByteArray> &names)
    {
        QList<QByteArray> kept;
        for (const QByteArray &name : names) {
            if (known(name))
                kept.append(name);
        }
        return kept;
    }

    // A set's file name, when it came from an unknown sample, becomes the
    // first known one's, as bcftools +split names it.
    bool keep(SampleSet &set)
    {
        // samples and newNames are matched by index, so both lose the same entries: A,X,B renamed
        // a,x,b becomes A,B and a,b when X is unknown. An empty newNames stays empty and still
        // means the samples' own names.
        SampleSet kept{{}, {}, set.fileName};
        for (qsizetype i = 0; i < set.samples.size(); ++i) {
            if (!known(set.samples.at(i)))
                continue;
            kept.samples.append(set.samples.at(i));
            if (!set.newNames.isEmpty())
                kept.newNames.append(set.newNames.at(i));
        }
        set = std::move(kept);
        return !set.samples.isEmpty();
    }

private:
    const QSet<QByteArray> inInput;
    QList<QByteArray> &unknown;
};

} // namespace

SampleChoice knownSamplesOnly(const QList<QByteArray> &sampleNames, const SampleChoice &choice,
                              QList<QByteArray> &unknown)
{
    KnownNames names(sampleNames, unknown);
    if (const auto *listed = std::get_if<ListedSamples>(&choice))
        return ListedSamples{names.of(listed->names)};
    // If none of the excluded names is known the list ends up empty, which leaves out nobody. An
    // emptied list of chosen samples selects nobody instead, and planSamples() then answers
    // NoneChosen.
    if (const auto *excluded = std::get_if<ExcludedSamples>(&choice))
        return ExcludedSamples{names.of(excluded->names)};
    if (const auto *sets = std::get_if<SampleSets>(&choice)) {
        SampleSets known;
        // The set is copied because keep() changes it in place and the choice is const.
        for (SampleSet set : sets->sets) {
            if (names.keep(set))
                known.sets.append(std::move(set));
        }
        return known;
    }
    if (const auto *groups = std::get_if<SampleGroups>(&choice)) {
        SampleGroups known;
        for (const GroupEntry &entry : groups->entries) {
            if (names.known(entry.sample))
                known.entries.append(entry);
        }
        return known;
    }
    // Only AllSamples gets here, and it has no names to filter.
    return choice;
}
