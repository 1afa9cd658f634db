#include "split.h"

#include "descriptors.h"
#include "passevents.h"
#include "header.h"
#include "linereader.h"
#include "linescreen.h"
#include "passes.h"
#include "passplan.h"
#include "samplefiles.h"
#include "sourceopener.h"

#include <cerrno>
#include <memory>
#include <new>
#include <system_error>

namespace {

Failure failure(Failure::Kind kind, const QByteArray &path = QByteArray(), int code = 0)
{
    return {kind, path, code, QByteArray(), 0, 0};
}

SplitOutcome ended(SplitOutcome::Status status, const Failure &why = Failure())
{
    SplitOutcome outcome;
    outcome.status = status;
    outcome.failure = why;
    return outcome;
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
    SplitOutcome failHeader(const LineReader &input, qsizetype sampleCount);
    static Failure refusal(SampleRefusal refusal, const QByteArray &subject);
    void index(SampleFileSet &files, const TabixCheck &tabix, SplitOutcome &outcome);

    const SplitRequest &request;
    const OutputSpec &spec;
    SplitObserver &observer;
    FileSystem &fileSystem;
    const StopCheck stop;
};

SplitOutcome SplitRun::run()
{
    const QByteArray &inputPath = request.inputPath;
    std::unique_ptr<RegionFilter> regions;
    if (spec.selectRegions)
        regions = std::make_unique<RegionFilter>(spec.regions);
    int error = 0;
    std::unique_ptr<ByteSource> source =
        openSource(fileSystem, inputPath, regions.get(), stop, error, request.limits.readAheadSize);
    if (!source)
        return error == ECANCELED ? stoppedEarly() : fail(failure(Failure::Kind::OpenInput, inputPath, error));
    const size_t chunkSize = request.limits.chunkSize ? request.limits.chunkSize : LineReader::defaultChunkSize;
    LineReader input(std::move(source), chunkSize);

    HeaderReader header;
    const bool headerFound = readHeader(input, header);
    const QList<QByteArray> &names = header.sampleNames();
    if (!headerFound || names.size() < 2)
        return failHeader(input, headerFound ? names.size() : -1);

    SamplePlan plan;
    QByteArray subject;
    const SampleChoice choice{spec.selectSamples, spec.excludeSamples, spec.samples};
    if (const SampleRefusal refused = planSamples(names, choice, plan, subject); refused != SampleRefusal::None)
        return fail(refusal(refused, subject));
    const bool compressed = spec.format == OutputSpec::Format::Compressed
        || (spec.format == OutputSpec::Format::SameAsInput && input.isCompressed());
    const bool checkIndex = compressed && spec.index != OutputSpec::Index::None;
    TabixCheck tabix;
    if (checkIndex)
        tabix.addHeader(header.block());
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

    SampleFileSet files(fileSystem, compressed, spec.compressionLevel);
    if (const Failure why = files.createDirectory(directoryCandidates(inputPath, request.outputDirectory)))
        return fail(why);
    observer.directoryCreated(files.directory());
    QList<QByteArray> chosenNames;
    for (const int column : plan.columns)
        chosenNames.append(names.at(column));
    if (const Failure why = files.createFiles(plan.fileStems, chosenNames, header.block()))
        return fail(why);

    PassEvents events(observer, plan.count());
    LineScreen screen(events, regions.get(), checkIndex ? &tabix : nullptr, int(names.size()), header.lineCount() + 1);
    const PassSetup setup{passPlan.samplesPerPass, request.limits.bufferSize, plan.columns.data(), spec.altOnly,
                          header.lineCount() + 1, 2};
    const PassesResult written = writeDataLines(input, screen, files, setup, events);
    if (written.failure) {
        Failure why = written.failure;
        if (why.kind == Failure::Kind::ReadInput)
            why.path = inputPath;
        return fail(why);
    }

    SplitOutcome outcome = ended(written.stop.stopped ? SplitOutcome::Status::Stopped : SplitOutcome::Status::Done);
    // A stopped run is not kept waiting for indexes.
    if (checkIndex && !observer.stopRequested())
        index(files, tabix, outcome);
    outcome.raggedLines = screen.raggedLines();
    outcome.firstRaggedLine = screen.firstRaggedLine();
    outcome.directory = files.directory();
    outcome.completeFiles = written.stop.completeFiles;
    outcome.partialFiles = written.stop.partialFiles;
    outcome.partialLines = written.stop.partialLines;
    outcome.emptyFiles = written.stop.emptyFiles;
    outcome.indexPaths = files.indexPaths();
    files.commit();
    return outcome;
}

// No column line (a stop or a read error may have come first), or too few
// samples on it.
SplitOutcome SplitRun::failHeader(const LineReader &input, qsizetype sampleCount)
{
    if (input.failed())
        return fail(failure(Failure::Kind::ReadInput, request.inputPath, input.errorCode()));
    if (sampleCount < 0 && input.stopped())
        return stoppedEarly();
    Failure why = failure(sampleCount < 0 ? Failure::Kind::NoColumnLine : Failure::Kind::TooFewSamples,
                          request.inputPath);
    why.count = sampleCount;
    return fail(why);
}

Failure SplitRun::refusal(SampleRefusal refusal, const QByteArray &subject)
{
    Failure why;
    why.kind = refusal == SampleRefusal::NotFound        ? Failure::Kind::SampleNotFound
        : refusal == SampleRefusal::NameUsedTwice ? Failure::Kind::NameUsedTwice
                                                  : Failure::Kind::NoSamplesChosen;
    why.subject = subject;
    return why;
}

// Indexes every file, or none when the lines do not allow it.
void SplitRun::index(SampleFileSet &files, const TabixCheck &tabix, SplitOutcome &outcome)
{
    using Kind = SplitOutcome::NotIndexed::Kind;
    if (!tabix.indexable()) {
        outcome.notIndexed.kind = Kind::LinesNotIndexable;
        outcome.notIndexed.problem = tabix.reason();
        return;
    }
    const bool csi = spec.index == OutputSpec::Index::Csi || tabix.needsCsi();
    IndexWriter &writer = request.limits.indexWriter ? *request.limits.indexWriter : IndexWriter::htslib();
    const IndexFailure failed = files.index(writer, csi, stop);
    if (!failed)
        return;
    outcome.notIndexed.kind = Kind::IndexFailed;
    outcome.notIndexed.file = files.paths().at(failed.file);
    outcome.notIndexed.code = failed.code;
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
