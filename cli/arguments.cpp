#include "arguments.h"

#include "nearestnames.h"
#include "optiontable.h"
#include "outputoptions.h"
#include "selectionoptions.h"

#include <QMap>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

using Id = OptionId;

// The one known option within two edits of name, if there is exactly one. A
// single letter is a name of its own, not a typo of another.
QByteArray nearestOption(const QByteArray &name)
{
    if (name.size() <= 2)
        return QByteArray();
    int best = 3;
    QByteArray nearest;
    bool tied = false;
    for (int i = 0; i < optionCount; ++i) {
        const OptionEntry &entry = optionTable[i];
        for (const char *known : {entry.shortName, entry.longName}) {
            const int distance = *known ? editDistance(name, known) : best + 1;
            if (distance < best) {
                best = distance;
                nearest = known;
                tied = false;
            } else if (distance == best) {
                tied = true;
            }
        }
    }
    return tied ? QByteArray() : nearest;
}

// More threads than files or processors only wait; the cap keeps a typo from
// starting thousands. Digits only: no sign, no blanks, which toInt() allows.
bool parseThreads(const QByteArray &name, const QByteArray &value, Options &options)
{
    constexpr int maxThreads = 1024;
    bool isNumber = std::all_of(value.cbegin(), value.cend(), [](char c) { return c >= '0' && c <= '9'; });
    const int threads = isNumber ? value.toInt(&isNumber) : 0;
    if (!isNumber || threads < 1 || threads > maxThreads)
        return refuse(options, name + " takes a number of threads from 1 to " + QByteArray::number(maxThreads) + ", not " + value);
    options.request.limits.threads = threads;
    return true;
}

// The options given so far, each by the name it was written as, for the
// refusal of one the table says excludes it.
struct Seen
{
    QMap<OptionId, QByteArray> given;
    QByteArray format;  // -O and its value, "-O v"
    bool trimUnseenAllele = false;
};

// A short and a long name of one option are that option given twice.
QByteArray givenBeforeText(const QByteArray &earlier, const QByteArray &name)
{
    if (earlier == name)
        return name + " given twice";
    if (findOptionEntry(earlier) == findOptionEntry(name))
        return earlier + " given twice, the second time as " + name;
    return earlier + " and " + name + " exclude each other";
}

// An option given before that the entry excludes refuses it; else it is
// given now.
bool excludedByEarlier(const OptionEntry &entry, const QByteArray &name, Seen &seen, Options &options)
{
    for (const OptionEntry *excluded : excludedEntries(entry)) {
        if (seen.given.contains(excluded->id)) {
            refuse(options, givenBeforeText(seen.given.value(excluded->id), name));
            return true;
        }
    }
    seen.given.insert(entry.id, name);
    return false;
}

// Whether arg is a short name with its value joined to it: -Oz, -Wtbi.
bool takesJoinedValue(const QByteArray &arg)
{
    const OptionEntry *entry = arg.size() > 2 && !arg.startsWith("--") ? findOptionEntry(arg.left(2)) : nullptr;
    return entry && entry->joins != Joins::Apart;
}

// Where -s, -S and -G take their samples from.
SampleSource sampleSource(Id id)
{
    if (id == Id::Samples)
        return SampleSource::List;
    return id == Id::SamplesFile ? SampleSource::File : SampleSource::GroupsFile;
}

bool applyOption(const OptionEntry &entry, const QByteArray &name, const QByteArray &value, Seen &seen,
                 Options &options)
{
    if (excludedByEarlier(entry, name, seen, options))
        return false;
    switch (entry.id) {
    case Id::Output:
        return parseOutput(name, value, options);
    case Id::Format:
        seen.format = name + ' ' + value;
        return parseFormat(name, value, options);
    case Id::Index:
        return parseIndex(value, options);
    case Id::WriteIndex:
        return parseWriteIndex(name, value, options);
    case Id::NoIndex:
        options.request.output.index = OutputFiles::Index::None;
        return true;
    case Id::KeepTags:
        return parseKeepTags(name, value, options);
    case Id::Samples:
    case Id::SamplesFile:
    case Id::GroupsFile:
        return parseSampleOption(sampleSource(entry.id), name, value, options);
    case Id::ForceSamples:
        options.request.forceSamples = true;
        return true;
    case Id::AltOnly:
        options.request.lines.altOnly = true;
        return true;
    case Id::TrimAltAlleles:
        options.request.rewrite.trimAltAlleles = true;
        return true;
    case Id::TrimUnseenAllele:
        // bcftools counts it: a second -A (-AA) trims at every line.
        options.request.rewrite.trimUnseenAllele = seen.trimUnseenAllele ? LineRewrite::UnseenAllele::AtEveryLine
                                                                         : LineRewrite::UnseenAllele::AtVariantLines;
        seen.trimUnseenAllele = true;
        return true;
    case Id::UpdateInfo:
    case Id::FillTags:
        options.request.rewrite.updateInfo = entry.id == Id::UpdateInfo;
        return entry.id == Id::UpdateInfo || parseFillTagsOption(name, value, options);
    case Id::Summary:
        options.request.report.writeSummary = true;
        return true;
    case Id::Stats:
        options.request.report.writeStats = true;
        return true;
    case Id::Include:
    case Id::Exclude:
        options.request.lines.excludeFilter = entry.id == Id::Exclude;
        return parseFilter(name, value, options);
    case Id::Regions:
    case Id::RegionsFile:
        return parseRegionOption(RegionKind::Regions, entry.id == Id::RegionsFile, value, options);
    case Id::Targets:
    case Id::TargetsFile:
        return parseRegionOption(RegionKind::Targets, entry.id == Id::TargetsFile, value, options);
    case Id::RegionsOverlap:
        return parseOverlap(name, value, options.request.lines.regionsOverlap, options);
    case Id::TargetsOverlap:
        return parseOverlap(name, value, options.request.lines.targetsOverlap, options);
    case Id::Threads:
        return parseThreads(name, value, options);
    case Id::Quiet:
        options.quiet = true;
        return true;
    case Id::Json:
        options.json = true;
        return true;
    case Id::Plan:
        options.plan = true;
        return true;
    case Id::Help:
    case Id::Version:
        return true;
    }
    return true;
}

// Compares device and inode rather than spelling, so /dev/stdin counts, and so does the path of a
// file that was redirected into descriptor 0. A path that stat cannot reach does not count.
bool isStandardInput(const QByteArray &path)
{
    struct stat named;
    struct stat standardInput;
    return path == "-"
        || (::stat(path.constData(), &named) == 0 && ::fstat(0, &standardInput) == 0
            && named.st_dev == standardInput.st_dev && named.st_ino == standardInput.st_ino);
}

// Whether the folder beside path, where the files go without -o, would be
// inside /dev or /proc: standard input or another descriptor by name.
bool namesDescriptor(const QByteArray &path)
{
    if (path == "-")
        return true;
    const qsizetype slash = path.lastIndexOf('/');
    // x.vcf gives ".", /x.vcf gives "/" and /dev/stdin gives "/dev". The root needs its own case,
    // because the part left of its slash is empty.
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    char resolved[PATH_MAX];
    // A folder that cannot be resolved is not taken for a descriptor, so the input is not refused
    // here on its account.
    if (!::realpath(folder.constData(), resolved))
        return false;
    const QByteArray real(resolved);
    // Links are resolved by now: on Linux /dev/fd leads into /proc, which is why both folders are
    // tested. The slash added to the prefix keeps a folder such as /devices from matching /dev.
    for (const char *system : {"/dev", "/proc"}) {
        if (real == system || real.startsWith(QByteArray(system) + '/'))
            return true;
    }
    return false;
}

// -W indexes BGZF files, which it makes without -O, as bcftools view -W:
// uncompressed BCF too, plain VCF never.
bool checkWriteIndex(const Seen &seen, Options &options)
{
    using Format = OutputFiles::Format;
    OutputFiles &output = options.request.output;
    const QByteArray writeIndex = seen.given.value(OptionId::WriteIndex);
    if (writeIndex.isEmpty())
        return true;
    if (output.format == Format::SameAsInput)
        output.format = Format::Compressed;
    output.indexUncompressedBcf = true;
    if (output.format == Format::Plain)
        return refuse(options, writeIndex + " indexes compressed files, not those of " + seen.format + ": write -O z");
    return true;
}

// Standard input by one of its names: "-", or a name inside /dev or /proc
// for descriptor 0.
bool namesStandardInput(const QByteArray &path)
{
    return path == "-" || (namesDescriptor(path) && isStandardInput(path));
}

// Standard input is read once: a second reading would find a pipe drained,
// or read a redirected file again unasked; bcftools concat cannot open it
// twice either. A file named twice is read twice, as bcftools concat does.
bool readsStandardInputTwice(const SplitRequest &request)
{
    const auto named = std::count_if(request.moreInputPaths.cbegin(), request.moreInputPaths.cend(), namesStandardInput);
    return named + (namesStandardInput(request.inputPath) ? 1 : 0) > 1;
}

bool checkInput(Options &options)
{
    SplitRequest &request = options.request;
    if (request.inputPath.isEmpty())
        return refuse(options, "no input file");
    if (readsStandardInputTwice(request))
        return refuse(options, "standard input given twice");
    if (request.outputDirectory.isEmpty() && namesDescriptor(request.inputPath)) {
        const QByteArray name = isStandardInput(request.inputPath) ? QByteArray("standard input") : request.inputPath;
        return refuse(options, "reading " + name + " needs -o DIR");
    }
    // Beside which of several inputs the folder would go is unclear.
    if (!request.moreInputPaths.isEmpty() && request.outputDirectory.isEmpty())
        return refuse(options, "several input files need -o DIR");
    if (request.inputPath == "-")
        request.inputPath = "/dev/stdin";
    for (QByteArray &more : request.moreInputPaths) {
        if (more == "-")
            more = "/dev/stdin";
    }
    return true;
}

} // namespace

Parse parseArguments(int argc, char **argv, Options &options)
{
    const auto refused = [&options](const QByteArray &problem) {
        options.problem = problem;
        return Parse::Refused;
    };
    Seen seen;
    bool optionsEnded = false;
    bool inputGiven = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || arg == "-" || !arg.startsWith('-')) {
            if (arg.isEmpty())
                return refused("empty input file name");
            // Several inputs are read one after the other, as one.
            if (inputGiven)
                options.request.moreInputPaths.append(arg);
            else
                options.request.inputPath = arg;
            inputGiven = true;
            continue;
        }
        // --name=VALUE, and a value joined to a short name that takes one so
        // (-Oz, -@4, -Wtbi); -AA is -A twice, as bcftools counts it.
        QByteArray name = arg;
        QByteArray value;
        bool joined = false;
        if (const qsizetype equals = arg.indexOf('='); arg.startsWith("--") && equals > 0) {
            name = arg.left(equals);
            value = arg.mid(equals + 1);
            joined = true;
        } else if (arg == "-AA") {
            // The first -A here, the second as any option below.
            name = "-A";
            if (!applyOption(*findOptionEntry(name), name, value, seen, options))
                return Parse::Refused;
        } else if (takesJoinedValue(arg)) {
            name = arg.left(2);
            value = arg.mid(2);
            joined = true;
        }
        const OptionEntry *entry = findOptionEntry(name);
        if (!entry) {
            const QByteArray nearest = nearestOption(name);
            return refused("unknown option " + name
                           + (nearest.isEmpty() ? QByteArray() : " (did you mean " + nearest + "?)"));
        }
        const bool optionalValue = hasOptionalValue(*entry);
        const bool takesValue = *entry->value != '\0' && !optionalValue;
        if (!takesValue && !optionalValue && joined)
            return refused(name + " takes no value");
        if (takesValue && !joined) {
            if (++i < argc)
                value = argv[i];
        }
        if ((takesValue || joined) && value.isEmpty())
            return refused(name + " needs a value");
        if (entry->id == Id::Help)
            return Parse::Help;
        if (entry->id == Id::Version)
            return Parse::Version;
        if (!applyOption(*entry, name, value, seen, options))
            return Parse::Refused;
    }
    return checkWriteIndex(seen, options) && checkInput(options) ? Parse::Run : Parse::Refused;
}
