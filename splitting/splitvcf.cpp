#include "split.h"

#include "alttrim.h"
#include "bcfencoder.h"
#include "passevents.h"
#include "header.h"
#include "headerbinding.h"
#include "infoupdate.h"
#include "indexstep.h"
#include "linereader.h"
#include "linescreen.h"
#include "passes.h"
#include "runstats.h"
#include "processors.h"
#include "runshape.h"
#include "samplefiles.h"
#include "samplerefusal.h"
#include "inputchain.h"
#include "openinputs.h"
#include "outputcheck.h"
#include "scatter.h"
#include "writtenfiles.h"

#include <algorithm>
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
// How many index files are saved at once (see indexAll()).
constexpr int indexSavingThreads = 2;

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

// An index that would hide or invent lines was not read through.
void tellUnfitIndexes(const InputChain &inputs, const SplitRequest &request, SplitOutcome &outcome)
{
    for (int i = 0; i < inputs.count(); ++i) {
        const QByteArray &index = inputs.input(i).unfitIndex;
        if (!index.isEmpty())
            outcome.unfitIndexes.append({i == 0 ? request.inputPath : request.moreInputPaths.value(i - 1), index});
    }
}

// Sequences the stages of one run: open, read the header, plan, create the
// files, write the data lines, index, tell.
class SplitRun
{
public:
    SplitRun(const SplitRequest &request, SplitObserver &observer)
        : request(request)
        , observer(observer)
        , fileSystem(request.limits.fileSystem ? *request.limits.fileSystem : FileSystem::real())
        , stop([&observer] { return observer.stopRequested(); })
        // tabix reads INFO's END= in the files only where kept tags leave it there.
        , filesHoldEnd(!request.rewrite.keepTags || request.rewrite.keptTags.keepsInfo("END", 3))
        , tabix(filesHoldEnd)
        , intervals(filesHoldEnd)
    {
    }

    SplitOutcome run();

private:
    static SplitOutcome fail(const Failure &why) { return ended(SplitOutcome::Status::Failed, why); }
    static SplitOutcome stoppedEarly() { return ended(SplitOutcome::Status::Stopped); }

    Failure planFiles(const InputChain &input, const QByteArray &inputHeader);
    Failure createFiles(SampleFileSet &files, const PlannedFolder &planned);
    SplitOutcome writeAndIndex(InputChain &input, SampleFileSet &files);
    PassSetup passSetup(std::vector<InMemoryIndex> &indexes, const IndexBudget &indexBudget,
                        std::vector<FileTally> &tallies, const AlleleNumbers &alleleNumbers,
                        RunStats *stats) const;
    Failure readFailure(const Failure &written, const InputChain &input) const;
    Failure refusedLine(const Failure &refused, const InputChain &input) const;
    const QByteArray &currentPath(const InputChain &input) const;
    bool trimsAlleles() const
    {
        return request.rewrite.trimAltAlleles || request.rewrite.trimUnseenAllele != LineRewrite::UnseenAllele::Kept;
    }
    int threads() const { return request.limits.threads > 0 ? request.limits.threads : usableProcessors(); }
    int indexSavers() const { return std::min(threads(), indexSavingThreads); }
    void indexAll(SampleFileSet &files, std::vector<InMemoryIndex> &indexes, const InputChain &input,
                  const PassesResult &written, SplitOutcome &outcome);
    SplitOutcome finish(const InputChain &input, const LineScreen &screen, SampleFileSet &files,
                        const std::vector<FileTally> &tallies, RunStats &stats, bool stopped, SplitOutcome outcome);

    const SplitRequest &request;
    SplitObserver &observer;
    FileSystem &fileSystem;
    const StopCheck stop;
    const bool filesHoldEnd;
    TabixCheck tabix;
    TabixIntervals intervals;
    // From the input's header: the filter bound to it, the files planned,
    // the header they get and what is counted into them.
    HeaderBinding bound;  // the filter bound to the header, -k's tags it lacks
    SamplePlan plan;
    QList<QByteArray> unknownSamples;
    QByteArray headerBlock;
    InfoUpdate infoUpdate;
    bool updateInfo = false;
    bool countGenotypes = false;  // into the tallies: asked for, and GT kept
    bool counted = false;         // the outcome's files tell their genotypes
    OutputKind kind;
    PassPlan passPlan;
};

SplitOutcome SplitRun::run()
{
    RunInputs opened;
    if (const Failure why = openRunInputs(fileSystem, request, stop, opened))
        return fail(why);
    if (opened.stopped)
        return stoppedEarly();
    InputChain input(std::move(opened.inputs));
    if (const Failure why = bindToHeader(request, opened.headerBlock, bound))
        return fail(why);
    if (const Failure why = planFiles(input, opened.headerBlock)) {
        SplitOutcome refused = fail(why);
        refused.unknownSamples = unknownSamples;
        return refused;
    }
    observer.started(plan.sampleCount(), plan.count());
    if (const Failure why = planRunPasses(request.limits, plan.count(), input.isSeekable(), passPlan))
        return fail(why);
    PlannedFolder planned;
    if (const Failure why = checkRunOutput(fileSystem, request, kind, headerBlock, plan, planned))
        return fail(why);
    SampleFileSet files(fileSystem, kind.compressed, kind.level, kind.bcf);
    if (const Failure why = createFiles(files, planned))
        return fail(why);
    return writeAndIndex(input, files);
}

// The files, their header and kind, from the column line and the header of
// the inputs together.
Failure SplitRun::planFiles(const InputChain &input, const QByteArray &inputHeader)
{
    if (const Failure refused = planRunFiles(input.input(0).header.sampleNames(), request.samples,
                                             request.forceSamples, plan, unknownSamples))
        return refused;
    if (const Failure refused = filterSamplesFailure(bound.filter, plan))
        return refused;
    const LineRewrite &rewrite = request.rewrite;
    const bool genotypesKept = filesKeepGenotypes(rewrite);
    headerBlock = filesHeaderBlock(rewrite, inputHeader);
    // AC and AN added tell nothing of AF and NS.
    infoUpdate = rewrite.fillTags.any() ? InfoUpdate{rewrite.fillTags} : infoUpdateFor(headerBlock);
    updateInfo = rewrite.rewritesInfo() && genotypesKept;
    counted = request.report.countGenotypes || request.report.writeSummary;
    countGenotypes = counted && genotypesKept;
    kind = outputKindOf(request.output, input.input(0).lines->wantsCompressedOutput());
    // A BCF file's header is htslib's, whatever the input's lines.
    if (kind.indexed && !kind.bcf)
        tabix.addHeader(headerBlock);
    return Failure();
}

Failure SplitRun::createFiles(SampleFileSet &files, const PlannedFolder &planned)
{
    if (const Failure noDirectory = files.createDirectory(planned.choice))
        return noDirectory;
    observer.directoryCreated(files.directory());
    return files.createFiles(plan.fileStems, plan.columnNames, headerBlock, planned.foldsCase);
}

// Writes the data lines in passes, then indexes the files unless a stop
// came first. A line htslib will not write as BCF ends the run, and the
// files made go with it.
SplitOutcome SplitRun::writeAndIndex(InputChain &input, SampleFileSet &files)
{
    IndexBudget indexBudget(request.limits.indexMemory > 0 ? request.limits.indexMemory : indexMemoryBudget);
    std::vector<InMemoryIndex> indexes;
    if (kind.indexed)
        indexes = inMemoryIndexesFor(plan.count(), headerBlock, request.output.index, kind.bcf, indexBudget);
    PassEvents events(observer);
    const int sampleColumns = int(input.input(0).header.sampleNames().size());
    LineScreen screen(events, nullptr, nullptr, kind.indexed ? &tabix : nullptr, kind.indexed ? &intervals : nullptr,
                      sampleColumns, input.input(0).header.lineCount() + 1);
    std::vector<FileTally> tallies(size_t(plan.count()));
    const AlleleNumbers alleleNumbers(trimsAlleles() ? headerBlock : QByteArray());
    RunStats stats;
    if (request.report.countsStats())
        stats = planRunStats(plan, input.input(0).header.sampleNames());
    PassesResult written;
    try {
        written = writeDataLines(input, screen, files,
                                 passSetup(indexes, indexBudget, tallies, alleleNumbers,
                                           request.report.countsStats() ? &stats : nullptr),
                                 events);
    } catch (const BcfLineRefused &refused) {
        return fail(refusedLine(refused.failure(), input));
    }
    if (written.failure)
        return fail(readFailure(written.failure, input));

    const StopPoint &stopPoint = written.stop;
    SplitOutcome outcome = ended(stopPoint.stopped ? SplitOutcome::Status::Stopped : SplitOutcome::Status::Done);
    outcome.atStop = stopPoint.stopped ? stopPoint.files : FilesAtStop::allComplete(files.count());
    outcome.absentKeptTags = bound.absentKeptTags;
    outcome.filterCommaLists = bound.filterCommaLists;
    // A stopped run is not kept waiting for indexes.
    if (kind.indexed && stopPoint.stopped)
        outcome.notIndexed.kind = SplitOutcome::NotIndexed::Kind::Stopped;
    else if (kind.indexed)
        indexAll(files, indexes, input, written, outcome);
    return finish(input, screen, files, tallies, stats, stopPoint.stopped, outcome);
}

PassSetup SplitRun::passSetup(std::vector<InMemoryIndex> &indexes, const IndexBudget &indexBudget,
                              std::vector<FileTally> &tallies, const AlleleNumbers &alleleNumbers,
                              RunStats *stats) const
{
    const LineRewrite &rewrite = request.rewrite;
    PassSetup setup;
    setup.plan = {plan.columns.data(), plan.firstColumn.data(), plan.highestColumn.data()};
    setup.keep = {request.lines.altOnly, bound.filter.isEmpty() ? nullptr : &bound.filter, request.lines.excludeFilter};
    using Unseen = LineRewrite::UnseenAllele;
    const AlleleTrim trimmed{rewrite.trimAltAlleles, rewrite.trimUnseenAllele != Unseen::Kept,
                             rewrite.trimUnseenAllele == Unseen::AtEveryLine};
    setup.rewrite = {rewrite.keepTags ? &rewrite.keptTags : nullptr, trimsAlleles() ? &alleleNumbers : nullptr,
                     trimmed, updateInfo ? &infoUpdate : nullptr, kind.bcf ? &headerBlock : nullptr};
    setup.count = {tallies.data(), countGenotypes};
    if (stats)
        setup.stats = stats->counting();
    setup.output = {passPlan.samplesPerPass, request.limits.bufferSize, threads(),
                    kind.indexed ? indexes.data() : nullptr, indexSavers(), kind.indexed ? &indexBudget : nullptr};
    return setup;
}

// A read failure names the input it came from.
Failure SplitRun::readFailure(const Failure &written, const InputChain &input) const
{
    Failure why = written;
    if (why.kind == Failure::Kind::ReadInput)
        why.path = currentPath(input);
    return why;
}

// With several inputs, a line BCF cannot hold names the input it lies in:
// the user mends that file. The header refused is the merged one, no
// input's own.
Failure SplitRun::refusedLine(const Failure &refused, const InputChain &input) const
{
    Failure why = refused;
    if (input.count() > 1 && why.code != BcfHeaderRefused)
        why.path = currentPath(input);
    return why;
}

// The path of the input the last lines came from, as the request gave it.
const QByteArray &SplitRun::currentPath(const InputChain &input) const
{
    return input.current() == 0 ? request.inputPath : request.moreInputPaths.at(input.current() - 1);
}

// The bar rises as the indexes are made, at the pace those made show; the
// last file's report is the one after the step. Reading files again takes
// every thread; saving an index waits on the disk: two at a time take a
// quarter less time, while more cost the kernel more time than they save.
void SplitRun::indexAll(SampleFileSet &files, std::vector<InMemoryIndex> &indexes, const InputChain &input,
                        const PassesResult &written, SplitOutcome &outcome)
{
    IndexFileWriter &writer =
        request.limits.indexFileWriter ? *request.limits.indexFileWriter : IndexFileWriter::htslib();
    ProgressReporter reporter([this](qint64 done, qint64 total) { observer.progressed(done, total); },
                              input.fileSize(), written.progressTold);
    IndexStepBar bar(written.progress, ProgressScale::indexSeconds(1, indexSavers()),
                     std::chrono::steady_clock::now());
    const IndexStepTold told = [&](const IndexStepDone &done) {
        const auto now = std::chrono::steady_clock::now();
        const qint64 at = bar.at(done, now);
        if (done.reread + done.saved < files.count() && reporter.due(now))
            reporter.report(now, at);
    };
    outcome.notIndexed = indexFiles(files, tabix, indexes, intervals, request.output.index, writer,
                                    {threads(), indexSavers()}, stop, told);
    // The passes left the index step's share.
    if (input.fileSize() > 0 && outcome.notIndexed.kind != SplitOutcome::NotIndexed::Kind::Stopped)
        observer.progressed(input.fileSize(), input.fileSize());
}

// What the run tells of its lines and files, the summary beside them, and
// the files kept.
SplitOutcome SplitRun::finish(const InputChain &input, const LineScreen &screen, SampleFileSet &files,
                              const std::vector<FileTally> &tallies, RunStats &stats, bool stopped,
                              SplitOutcome outcome)
{
    // A stop that came after the last line still ends the run as stopped.
    if (observer.stopRequested())
        outcome.status = SplitOutcome::Status::Stopped;
    // A region of a contig the input does not hold selects nothing, which
    // the user should hear of.
    if (!stopped)
        tellAbsentContigs(input, outcome);
    outcome.unknownSamples = unknownSamples;
    tellUnfitIndexes(input, request, outcome);
    outcome.raggedLines = screen.raggedLines();
    outcome.firstRaggedLine = screen.firstRaggedLine();
    outcome.firstRaggedInput = screen.firstRaggedInput();
    outcome.directory = files.directory();
    outcome.indexPaths = files.indexPaths();
    outcome.files = writtenFiles(files, plan, tallies, counted);
    // A stopped run's summary tells what its files hold, and says it stopped.
    const bool stoppedNow = outcome.status == SplitOutcome::Status::Stopped;
    if (request.report.writeSummary) {
        outcome.summaryName = "summary.tsv";
        const QByteArray table = summaryTable(outcome.files, stoppedNow);
        if (const Failure why = files.writeRunFile(outcome.summaryName.constData(), table))
            return fail(why);
    }
    if (stoppedNow && request.report.stopNote) {
        if (const Failure why = files.writeRunFile(stopNoteName, request.report.stopNote(request, outcome)))
            return fail(why);
        outcome.stopNoteName = stopNoteName;
    }
    // Stats of part of the lines would pass for the input's.
    if (request.report.countsStats() && !stopped) {
        outcome.countedSamples = countedSamples(stats);
        placeCountedSamples(stats, plan, outcome.files);
    }
    if (request.report.writeStats && !stopped) {
        outcome.statsName = statsFileName;
        if (const Failure why = writeStatsFile(files, stats, request, int(input.input(0).header.sampleNames().size())))
            return fail(why);
    }
    files.commit();
    return outcome;
}

} // namespace

// A run that cannot go on for want of memory or threads fails like any
// other, and what it made goes with the unwinding.
SplitOutcome splitVcf(const SplitRequest &request, SplitObserver &observer)
{
    try {
        return SplitRun(request, observer).run();
    } catch (const std::bad_alloc &) {
        return ended(SplitOutcome::Status::Failed, failure(Failure::Kind::OutOfMemory));
    } catch (const std::system_error &error) {
        return ended(SplitOutcome::Status::Failed, failure(Failure::Kind::NoThread, QByteArray(), error.code().value()));
    }
}
