#include "split.h"

#include "alttrim.h"
#include "bcfencoder.h"
#include "descriptors.h"
#include "passevents.h"
#include "header.h"
#include "infoupdate.h"
#include "indexstep.h"
#include "linereader.h"
#include "linescreen.h"
#include "passes.h"
#include "passplan.h"
#include "processors.h"
#include "samplefiles.h"
#include "samplerefusal.h"
#include "inputchain.h"
#include "openinputs.h"
#include "scatter.h"
#include "writtenfiles.h"

#include <cerrno>
#include <chrono>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

namespace {

// What the indexes built while writing may hold at once. An index takes
// about 400 KB for 1.8 million lines over 64 Mb (its size follows the span
// more than the lines), so 2,504 of them would take 1 GB; past this budget
// the remaining files are indexed after writing, by reading them again.
constexpr size_t indexMemoryBudget = size_t(192) << 20;

Failure failure(Failure::Kind kind, const QByteArray &path = QByteArray(), int code = 0)
{
    Failure why;
    why.kind = kind;
    why.path = path;
    why.code = code;
    return why;
}

SplitOutcome ended(SplitOutcome::Status status, const Failure &why = Failure())
{
    SplitOutcome outcome;
    outcome.status = status;
    outcome.failure = why;
    return outcome;
}

// The contigs that regions or targets name and no input holds: they select
// nothing, which the user should hear of. Targets left out name nothing to
// look for.
void tellAbsentContigs(const InputChain &inputs, SplitOutcome &outcome)
{
    // Targets see only the lines in the regions: the contigs held are what
    // either saw, of any input.
    QList<QByteArray> held;
    for (int i = 0; i < inputs.count(); ++i) {
        const OpenedInput &input = inputs.input(i);
        for (const RegionFilter *filter : {input.regions.get(), input.targets.get()}) {
            const QList<QByteArray> indexed = input.lines->indexedContigs();
            for (const QByteArray &name : filter ? filter->heldContigs(indexed, input.declaredContigs) : QList<QByteArray>()) {
                if (!held.contains(name))
                    held.append(name);
            }
        }
    }
    const OpenedInput &first = inputs.input(0);
    for (const RegionFilter *filter : {first.regions.get(), first.targets.get()}) {
        for (const QByteArray &absent : filter && !filter->excludes() ? filter->absentContigs(held) : QList<QByteArray>()) {
            if (!outcome.absentContigs.contains(absent))
                outcome.absentContigs.append(absent);
        }
    }
    if (!outcome.absentContigs.isEmpty())
        outcome.inputContigs = held;
}

// Sequences the stages of one run: open, read the header, plan, create the
// files, write the data lines, index.
class SplitRun
{
public:
    SplitRun(const SplitRequest &request, SplitObserver &observer)
        : request(request)
        , spec(request.output)
        , observer(observer)
        , fileSystem(request.limits.fileSystem ? *request.limits.fileSystem : FileSystem::real())
        , stop([&observer] { return observer.stopRequested(); })
    {
    }

    SplitOutcome run();

private:
    static SplitOutcome fail(const Failure &why) { return ended(SplitOutcome::Status::Failed, why); }
    static SplitOutcome stoppedEarly() { return ended(SplitOutcome::Status::Stopped); }

    const SplitRequest &request;
    const OutputSpec &spec;
    SplitObserver &observer;
    FileSystem &fileSystem;
    const StopCheck stop;
};

SplitOutcome SplitRun::run()
{
    RunInputs opened;
    if (const Failure why = openRunInputs(fileSystem, request, stop, opened))
        return fail(why);
    if (opened.stopped)
        return stoppedEarly();
    InputChain input(std::move(opened.inputs));
    const HeaderReader &header = input.input(0).header;
    const QList<QByteArray> &names = header.sampleNames();

    FilterExpression filter = spec.filter;
    Failure filterTag = failure(Failure::Kind::FilterTag);
    bool ambiguous = false;
    if (!filter.isEmpty() && !filter.bindHeader(header.block(), filterTag.subject, ambiguous)) {
        filterTag.count = ambiguous;
        return fail(filterTag);
    }

    SamplePlan plan;
    if (const Failure refused = planRunFiles(names, spec, plan))
        return fail(refused);
    const QByteArray keptBlock = spec.keepTags ? keptHeader(opened.headerBlock, spec.keptTags) : opened.headerBlock;
    // Files without GT have no genotypes of their own to put in INFO or count.
    const bool genotypesKept = !spec.keepTags || spec.keptTags.keepsFormat("GT", 2);
    const InfoUpdate infoUpdate = infoUpdateFor(keptBlock);
    const bool updateInfo = spec.updateInfo && genotypesKept;
    const QByteArray headerBlock = updateInfo ? headerWithAlleleCounts(keptBlock) : keptBlock;
    const bool counted = spec.countGenotypes || spec.writeSummary;
    const bool bcf = spec.format == OutputSpec::Format::Bcf || spec.format == OutputSpec::Format::UncompressedBcf;
    const bool compressed = bcf || spec.format == OutputSpec::Format::Compressed
        || (spec.format == OutputSpec::Format::SameAsInput && input.input(0).lines->isCompressed());
    const bool checkIndex = compressed && spec.index != OutputSpec::Index::None
        && spec.format != OutputSpec::Format::UncompressedBcf;
    // tabix reads INFO's END= in the files only where kept tags leave it there.
    const bool filesHoldEnd = !spec.keepTags || spec.keptTags.keepsInfo("END", 3);
    TabixCheck tabix(filesHoldEnd);
    // A BCF file's header is htslib's, whatever the input's lines.
    if (checkIndex && !bcf)
        tabix.addHeader(headerBlock);
    observer.started(plan.count());

    const int capacity = request.limits.maxOpenSamples > 0 ? request.limits.maxOpenSamples
                                                            : openSampleCapacity(freeDescriptors());
    PassPlan passPlan;
    if (planPasses(plan.count(), capacity, input.isSeekable(), passPlan) == PassRefusal::PipeTooWide) {
        Failure tooWide = failure(Failure::Kind::PipeTooWide);
        tooWide.count = plan.count();
        tooWide.limit = capacity;
        return fail(tooWide);
    }

    const int level = spec.format == OutputSpec::Format::UncompressedBcf ? 0 : spec.compressionLevel;
    SampleFileSet files(fileSystem, compressed, level, bcf);
    const Failure noDirectory = request.outputDirectory.isEmpty()
        ? files.createDirectory(directoryCandidates(request.inputPath))
        : files.useDirectory(request.outputDirectory);
    if (noDirectory)
        return fail(noDirectory);
    observer.directoryCreated(files.directory());
    if (const Failure why = files.createFiles(plan.fileStems, plan.columnNames, headerBlock))
        return fail(why);

    IndexBudget indexBudget(request.limits.indexMemory > 0 ? request.limits.indexMemory : indexMemoryBudget);
    std::vector<IndexWriter> indexes;
    TabixIntervals intervals(filesHoldEnd);
    if (checkIndex)
        indexes = indexWritersFor(plan.count(), headerBlock, spec.index, bcf, indexBudget);

    PassEvents events(observer);
    LineScreen screen(events, nullptr, nullptr, checkIndex ? &tabix : nullptr,
                      checkIndex ? &intervals : nullptr, int(names.size()), header.lineCount() + 1);
    std::vector<FileTally> tallies(size_t(plan.count()));
    const AlleleNumbers alleleNumbers(spec.trimAltAlleles ? headerBlock : QByteArray());
    const int threads = request.limits.threads > 0 ? request.limits.threads : usableProcessors();
    const PassSetup setup{passPlan.samplesPerPass,
                          request.limits.bufferSize,
                          plan.columns.data(),
                          plan.firstColumn.data(),
                          plan.highestColumn.data(),
                          spec.altOnly,
                          filter.isEmpty() ? nullptr : &filter,
                          spec.excludeFilter,
                          spec.keepTags ? &spec.keptTags : nullptr,
                          spec.trimAltAlleles ? &alleleNumbers : nullptr,
                          threads,
                          checkIndex ? indexes.data() : nullptr,
                          updateInfo ? &infoUpdate : nullptr,
                          tallies.data(),
                          counted && genotypesKept,
                          bcf ? &headerBlock : nullptr};
    const PassesResult written = writeDataLines(input, screen, files, setup, events);
    if (written.failure) {
        Failure why = written.failure;
        if (why.kind == Failure::Kind::ReadInput)
            why.path = input.current() == 0 ? request.inputPath : request.moreInputPaths.at(input.current() - 1);
        return fail(why);
    }

    SplitOutcome outcome = ended(written.stop.stopped ? SplitOutcome::Status::Stopped : SplitOutcome::Status::Done);
    outcome.completeFiles = written.stop.stopped ? written.stop.completeFiles : files.count();
    outcome.partialFiles = written.stop.partialFiles;
    outcome.partialLines = written.stop.partialLines;
    outcome.emptyFiles = written.stop.emptyFiles;
    outcome.linesInRegions = spec.selectRegions;
    outcome.altOnly = spec.altOnly;
    // A stopped run is not kept waiting for indexes.
    if (checkIndex && !written.stop.stopped) {
        IndexFileMaker &maker = request.limits.indexFileMaker ? *request.limits.indexFileMaker
                                                              : IndexFileMaker::htslib();
        ProgressReporter reporter([this](qint64 done, qint64 total) { observer.progressed(done, total); },
                                  input.fileSize(), written.progressTold);
        // The last file's report is the one after the step.
        const auto saved = [&](int file) {
            const auto now = std::chrono::steady_clock::now();
            if (file + 1 < files.count() && reporter.due(now))
                reporter.report(now, written.progress.indexing(file + 1, files.count()));
        };
        outcome.notIndexed = indexFiles(files, tabix, indexes, intervals, spec.index, maker, stop, saved);
        // The passes left the index step's share.
        if (input.fileSize() > 0 && outcome.notIndexed.kind != SplitOutcome::NotIndexed::Kind::Stopped)
            observer.progressed(input.fileSize(), input.fileSize());
    }
    // A stop that came after the last line still ends the run as stopped.
    if (observer.stopRequested())
        outcome.status = SplitOutcome::Status::Stopped;
    // A region of a contig the input does not hold selects nothing, which
    // the user should hear of.
    if (!written.stop.stopped)
        tellAbsentContigs(input, outcome);
    outcome.raggedLines = screen.raggedLines();
    outcome.firstRaggedLine = screen.firstRaggedLine();
    outcome.firstRaggedInput = screen.firstRaggedInput();
    outcome.directory = files.directory();
    outcome.indexPaths = files.indexPaths();
    outcome.files = writtenFiles(files, plan, tallies, counted);
    // A stopped run's summary tells what its files hold.
    if (spec.writeSummary) {
        outcome.summaryName = "summary.tsv";
        if (const Failure why = files.writeRunFile(outcome.summaryName.constData(), summaryTable(outcome.files)))
            return fail(why);
    }
    files.commit();
    return outcome;
}

} // namespace

// A run that cannot go on for want of memory or threads, or with a line
// htslib will not write as BCF, fails like any other, and what it made goes
// with the unwinding.
SplitOutcome splitVcf(const SplitRequest &request, SplitObserver &observer)
{
    try {
        return SplitRun(request, observer).run();
    } catch (const std::bad_alloc &) {
        return ended(SplitOutcome::Status::Failed, failure(Failure::Kind::OutOfMemory));
    } catch (const BcfLineRefused &refused) {
        return ended(SplitOutcome::Status::Failed, refused.failure());
    } catch (const std::system_error &error) {
        return ended(SplitOutcome::Status::Failed, failure(Failure::Kind::NoThread, QByteArray(), error.code().value()));
    }
}
