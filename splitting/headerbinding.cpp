/*
 * Checks the names in a request against the input's header and turns the first mismatch into a
 * Failure, with similar names to suggest where there are some. bindToHeader() takes the filter
 * first, then the --fill-tags expressions, then the -k list, and leaves what it learns in the
 * HeaderBinding. filterSamplesFailure() is a separate step, since it also needs the SamplePlan.
 */
#include "headerbinding.h"

#include "headertags.h"
#include "nearestnames.h"

#include <algorithm>
#include <limits>

namespace {

// The names close to wanted: those that differ only in case first (FILTER
// pass for PASS), then those a few edits away. Names are compared without
// their INFO/ or FMT/ prefix, so INFO/GQ finds FMT/GQ.
QList<QByteArray> closeNames(const QList<QByteArray> &names, const QByteArray &wanted)
{
    // Without a slash indexOf() gives -1, so mid(0) returns the whole name.
    const auto bare = [](const QByteArray &name) { return name.mid(name.indexOf('/') + 1); };
    QList<QByteArray> bareNames;
    QList<QByteArray> close;
    for (const QByteArray &name : names) {
        bareNames.append(bare(name));
        if (bare(name).compare(bare(wanted), Qt::CaseInsensitive) == 0 && name != wanted)
            close.append(name);
    }
    // nearestNames() sees bare names only, so each result is mapped back to every full name that
    // shares it: GQ can bring in both INFO/GQ and FMT/GQ. The contains() test keeps out those
    // already added as case matches.
    for (const QByteArray &near : nearestNames(bareNames, bare(wanted))) {
        for (const QByteArray &name : names) {
            if (bare(name) == near && name != wanted && !close.contains(name))
                close.append(name);
        }
    }
    // At most three names are kept; the case matches were appended first, so they survive the cut.
    return close.mid(0, 3);
}

Failure filterFailure(const FilterBindProblem &problem)
{
    using Kind = FilterBindProblem::Kind;
    Failure failure;
    failure.subject = problem.subject;
    failure.nearest = closeNames(problem.names, problem.subject);
    switch (problem.kind) {
    case Kind::None:
        // A fresh Failure, so that the subject and names filled in above are not returned.
        return Failure();
    case Kind::BareTagUndefined:
    case Kind::BareTagAmbiguous:
        failure.kind = Failure::Kind::FilterTag;
        // Here count is a flag, not a number: 1 when the tag is ambiguous, 0 when it is undefined.
        failure.count = problem.kind == Kind::BareTagAmbiguous;
        break;
    case Kind::TagUndefined:
        failure.kind = Failure::Kind::FilterTagUndefined;
        break;
    case Kind::FilterUndefined:
        failure.kind = Failure::Kind::FilterNameUndefined;
        break;
    case Kind::StringAsNumber:
    case Kind::NumberAsString:
    case Kind::NegatedSample:
        failure.kind = Failure::Kind::FilterComparison;
        failure.code = problem.kind == Kind::StringAsNumber ? FilterStringWithNumber
            : problem.kind == Kind::NumberAsString         ? FilterNumberWithText
                                                           : FilterNegatedSample;
        break;
    }
    return failure;
}

// A -k list whose FORMAT tags the header all lacks would write no genotypes.
Failure keptTagsFailure(const KeptTags &tags, const HeaderTags &header)
{
    Failure failure;
    failure.kind = Failure::Kind::KeptTagsUndefined;
    failure.subject = tags.text();
    // Only absent FORMAT tags get suggestions. Each may add up to three names, and a name near two
    // of them is listed once.
    for (const QByteArray &absent : tags.absentFrom(header)) {
        if (absent.startsWith("FMT/")) {
            for (const QByteArray &near : closeNames(header.formatNames("FMT/"), absent)) {
                if (!failure.nearest.contains(near))
                    failure.nearest.append(near);
            }
        }
    }
    return failure;
}

// A --fill-tags expression reads a FORMAT tag the header declares; a bare
// one that is INFO too is ambiguous, as bcftools finds it.
Failure fillTagsFailure(const FillTags &tags, const HeaderTags &header)
{
    for (const SampleExpression &expression : tags.expressions) {
        if (expression.function == SampleExpression::Function::MissingFraction)
            continue;
        // True also for a bare tag that only INFO declares; the count below tells the cases apart.
        // A bare DP in both INFO and FORMAT gives count 1 and no suggestions, while one in INFO
        // alone gives count 0 and the near FORMAT names.
        const bool ambiguous = !expression.prefixed && header.info(expression.source);
        if (header.format(expression.source) && !ambiguous)
            continue;
        Failure failure;
        failure.kind = Failure::Kind::FillTagUndefined;
        failure.subject = (expression.prefixed ? "FORMAT/" : "") + expression.source;
        failure.count = ambiguous && header.format(expression.source);
        if (!failure.count)
            failure.nearest = closeNames(header.formatNames("FORMAT/"), "FORMAT/" + expression.source);
        return failure;
    }
    return Failure();
}

} // namespace

Failure bindToHeader(const SplitRequest &request, const QByteArray &headerBlock, HeaderBinding &binding)
{
    const HeaderTags header(headerBlock);
    // The request is const, so the binding's own copy is the one bound; later steps need that
    // copy, not the request's filter.
    binding.filter = request.lines.filter;
    if (!binding.filter.isEmpty()) {
        if (const FilterBindProblem problem = binding.filter.bindHeader(header))
            return filterFailure(problem);
        binding.filterCommaLists = binding.filter.commaLists();
    }
    if (const Failure unread = fillTagsFailure(request.rewrite.fillTags, header))
        return unread;
    // Cleared first, so that a binding used before does not keep its old tags when the request has
    // no -k.
    binding.absentKeptTags.clear();
    if (request.rewrite.keepTags) {
        // Absent tags alone do not fail the request: as long as one FORMAT tag is kept, they are
        // only recorded for a note.
        if (!request.rewrite.keptTags.keepsFormatOf(header))
            return keptTagsFailure(request.rewrite.keptTags, header);
        binding.absentKeptTags = request.rewrite.keptTags.absentFrom(header);
    }
    return Failure();
}

Failure filterSamplesFailure(const FilterExpression &filter, const SamplePlan &plan)
{
    // Neighbouring entries of firstColumn bound one file's samples, so the smallest difference is
    // the smallest file: 0, 3, 5 gives files of 3 and 2 samples, and fewest is 2. An index has to
    // fit every file, hence the minimum. With no files planned it stays at the largest int.
    int fewest = std::numeric_limits<int>::max();
    for (int i = 0; i < plan.count(); ++i)
        fewest = std::min(fewest, plan.firstColumn[size_t(i) + 1] - plan.firstColumn[size_t(i)]);
    const FilterExpression::Node *past = filter.sampleIndexPast(fewest);
    if (!past)
        return Failure();
    Failure failure;
    failure.kind = Failure::Kind::FilterComparison;
    failure.code = FilterSampleIndexTooLarge;
    failure.subject = past->written;
    failure.count = fewest;
    return failure;
}
