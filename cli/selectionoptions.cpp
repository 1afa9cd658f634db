/*
 * Turns the values of the region, sample, filter and tag options into fields of options.request.
 * The syntax is mostly judged by the parsers of other modules; their fault codes come back here
 * and are worded for the user through refuse(), whose result the option parser returns. Files
 * named by an option are read whole into memory before they are parsed. Some results go straight
 * into the request and others through a local first, so after a refusal the request may be partly
 * filled.
 */
#include "selectionoptions.h"

#include "filltags.h"
#include "keeptags.h"
#include "nearestnames.h"
#include "selectiontexts.h"
#include "regions.h"
#include "sampleplan.h"

#include <QFile>

#include <zlib.h>

#include <cerrno>
#include <cstring>

namespace {

// Takes the bytes as they stand; unlike readRegionsFile it does not decompress.
bool readWholeFile(const QByteArray &path, QByteArray &text, Options &options)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(options, "unable to read " + path + ": " + file.errorString().toLocal8Bit());
    text = file.readAll();
    return true;
}

// A regions file as it is or gzip-compressed (BGZF too), as htslib reads one.
bool readRegionsFile(const QByteArray &path, QByteArray &text, Options &options)
{
    // gzopen can fail for want of memory without setting errno. Clearing it first keeps an older
    // error from being blamed, and a zero afterwards is told as ENOMEM.
    errno = 0;
    gzFile file = gzopen(path.constData(), "rb");
    if (!file)
        return refuse(options, "unable to read " + path + ": " + std::strerror(errno ? errno : ENOMEM));
    char buffer[65536];
    // Outlives the loop because its last value tells how the reading ended: 0 is the end of the
    // data, a negative value an error.
    int got = 0;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, got);
    int code = 0;
    // The text gzerror returns belongs to the gzFile, so it is copied into reason before gzclose
    // frees it. For Z_ERRNO the cause is in errno, which must be read before the close as well.
    const char *why = got < 0 ? gzerror(file, &code) : nullptr;
    const QByteArray reason = code == Z_ERRNO ? QByteArray(std::strerror(errno)) : QByteArray(why);
    gzclose(file);
    return got == 0 || refuse(options, "unable to read " + path + ": " + reason);
}

} // namespace

// The flag saying that a selection was made is set apart from the list of regions, before anything
// is parsed. A list is parsed from the value itself, a file from its contents, and that same text
// goes to regionProblemText when parsing fails.
bool parseRegionOption(RegionKind kind, bool fromFile, const QByteArray &value, Options &options)
{
    LineChoice &lines = options.request.lines;
    QByteArray given = value;
    // As bcftools: ^ leaves the targets out; regions are always looked for.
    if (kind == RegionKind::Targets && given.startsWith('^')) {
        lines.excludeTargets = true;
        // The caret has to go before the value is used as a file name: ^a.bed opens a.bed, and the
        // BED check sees that name too.
        given.remove(0, 1);
    }
    (kind == RegionKind::Regions ? lines.selectRegions : lines.selectTargets) = true;
    QList<Region> &regions = kind == RegionKind::Regions ? lines.regions : lines.targets;
    QByteArray text = fromFile ? QByteArray() : given;
    if (fromFile && !readRegionsFile(given, text, options))
        return false;
    RegionProblem problem;
    const bool bed = fromFile && isBedFileName(given);
    const bool parsed = fromFile ? parseRegionsFile(text, bed, regions, problem) : parseRegions(text, regions, problem);
    return parsed || refuse(options, regionProblemText(problem, text, bed));
}

// Matches the whole value against both spellings of a row, so 1 and record both give
// RegionOverlap::Record while 01 is refused. overlap is written only on a match.
bool parseOverlap(const QByteArray &name, const QByteArray &value, RegionOverlap &overlap, Options &options)
{
    const struct
    {
        const char *number;
        const char *word;
        RegionOverlap overlap;
    } overlaps[] = {{"0", "pos", RegionOverlap::Position},
                    {"1", "record", RegionOverlap::Record},
                    {"2", "variant", RegionOverlap::Variant}};
    for (const auto &each : overlaps) {
        if (value == each.number || value == each.word) {
            overlap = each.overlap;
            return true;
        }
    }
    return refuse(options, name + " takes 0, 1, 2, pos, record or variant, not " + value);
}

// Each source assigns options.request.samples as a whole, replacing the choice that stood there,
// and does so only once its value has been accepted.
bool parseSampleOption(SampleSource source, const QByteArray &name, const QByteArray &value, Options &options)
{
    QByteArray text;
    if (source == SampleSource::GroupsFile) {
        if (!readWholeFile(value, text, options))
            return false;
        options.request.samples = SampleGroups{parseGroupsFile(text)};
        return true;
    }
    if (source == SampleSource::List) {
        bool exclude = false;
        QList<QByteArray> names = parseSampleList(value, exclude);
        // An empty name leaves unclear which sample is meant.
        if (names.contains(QByteArray()))
            return refuse(options, name + ' ' + value + " has an empty sample name");
        options.request.samples = sampleListChoice(std::move(names), exclude);
        return true;
    }
    if (!readWholeFile(value, text, options))
        return false;
    // Parsed into a local, so a malformed file leaves the request's samples as they were.
    SampleSets sets;
    SamplesFileProblem problem;
    if (!parseSamplesFile(text, sets.sets, problem))
        return refuse(options, samplesFileProblemText(value, problem));
    options.request.samples = std::move(sets);
    return true;
}

// Serves -i and -e alike and does not record which one was given. The refusal quotes only the part
// the parser could not take, not the whole expression.
bool parseFilter(const QByteArray &name, const QByteArray &value, Options &options)
{
    QByteArray unsupported;
    if (FilterExpression::parse(value, options.request.lines.filter, unsupported))
        return true;
    return refuse(options, name + " takes part of bcftools' expressions (see --help), not " + unsupported);
}

bool parseKeepTags(const QByteArray &name, const QByteArray &value, Options &options)
{
    QByteArray item;
    switch (KeptTags::parse(value, options.request.rewrite.keptTags, item)) {
    case KeepTagsFault::None:
        // Set only after a successful parse, so a refused list never switches the tag selection
        // on.
        options.request.rewrite.keepTags = true;
        return true;
    case KeepTagsFault::EmptyItem:
        return refuse(options, name + " has an empty item in " + value);
    case KeepTagsFault::BareTagFirst:
        return refuse(options, name + " " + value + ": " + item + " needs INFO/ or FORMAT/ before it");
    case KeepTagsFault::UnknownKind:
        return refuse(options, name + " keeps INFO and FORMAT tags only, not " + item);
    case KeepTagsFault::NoFormatTag:
        return refuse(options, name + " " + value + " keeps no FORMAT tag");
    }
    // Reached only by a fault outside the cases above, as each of them returns.
    return true;
}

bool parseFillTagsOption(const QByteArray &name, const QByteArray &value, Options &options)
{
    const FillTagsRefusal refusal = parseFillTags(value, options.request.rewrite.fillTags);
    const QByteArray &item = refusal.item;
    switch (refusal.kind) {
    case FillTagsRefusal::Kind::None:
        return true;
    case FillTagsRefusal::Kind::Unknown: {
        if (item.isEmpty())
            return refuse(options, name + " has an empty item in " + value);
        QList<QByteArray> known;
        // Relies on FilledTag running without gaps from 0 up to Count. F_MISSING is not covered by
        // this loop and is added by hand, so that it can be suggested too.
        for (int tag = 0; tag < int(FilledTag::Count); ++tag)
            known.append(filledTagName(FilledTag(tag)));
        known.append("F_MISSING");
        const QList<QByteArray> near = nearestNames(known, item, 1);
        return refuse(options, name + ": bcftools +fill-tags has no tag " + item
                                   + (near.isEmpty() ? QByteArray() : " (did you mean " + near.first() + "?)"));
    }
    case FillTagsRefusal::Kind::NotComputed:
        return refuse(options, name + " does not write " + item + " yet");
    case FillTagsRefusal::Kind::Expression:
        return refuse(options, name + ": " + item + " is not TAG[:N]=FUNC(FORMAT/TAG), FUNC sum, mean, min or max, or int() of it");
    }
    return true;
}
