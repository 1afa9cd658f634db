#include "passes.h"

#include "inputchain.h"
#include "linescreen.h"
#include "passplan.h"
#include "progressscale.h"
#include "samplefiles.h"
#include "scatter.h"

#include <algorithm>
#include <cerrno>

namespace {

// Turns the bytes whose lines were written in each pass into one rise over
// all passes, sent at most every tenth of a second, short of the input's
// size by the index step's part when indexes follow (see ProgressScale),
// which the run reports at its end. The first is sent only once the writing
// has gone on long enough to tell that part from its pace, so the bar never
// changes scale. The lines read count only in the share of their bytes that
// left the files' buffers: with thousands of files, what the buffers hold
// takes long to write out when the input has been read, and a bar at the
// input's end would promise the end too soon.
class ProgressMeter
{
public:
    using Clock = std::chrono::steady_clock;

    // What the index step after the passes is foreseen to take, and the
    // memory the indexes built while writing draw on.
    struct IndexStepForeseen
    {
        double seconds = 0;  // 0 when no index step follows
        const IndexBudget *budget = nullptr;
        int rereadingThreads = 1;
    };

    ProgressMeter(PassListener &listener, qint64 inputSize, int fileCount, IndexStepForeseen indexStep)
        : reporter([&listener](qint64 done, qint64 total) { listener.progressed(done, total); }, inputSize)
        , scale(inputSize)
        , fileCount(fileCount)
        , indexStep(indexStep)
        , started(Clock::now())
        , scaled(indexStep.seconds <= 0)
    {
    }

    void update(qint64 readInPass, const SampleGroup &group)
    {
        const auto now = Clock::now();
        if (scale.whole() <= 0 || !reporter.due(now) || (!scaled && now - started < paceMeasured))
            return;
        const double read = double(std::min(readInPass, scale.whole())) / double(scale.whole());
        const Given given = givenSoFar(group);
        if (read > 0)
            fileBytesForeseen = given.bytes / double(group.files.size()) / read;
        send(now, ProgressScale::writingShare(group.first, int(group.files.size()), read * given.writtenShare,
                                              fileCount));
    }

    // A pass's files are complete once its group is closed: told at once
    // when nothing was, else as often as the rest.
    void passDone(const SampleGroup &group)
    {
        const auto now = Clock::now();
        if (scaled && !reporter.due(now))
            return;
        send(now, ProgressScale::writingShare(group.last(), 0, 0.0, fileCount));
    }

    // Where the bar then stands is where the index step starts.
    void finish()
    {
        send(Clock::now(), 1.0);
        if (timed)
            scale.setWrittenAt(reporter.told());
    }

    const ProgressScale &bar() const { return scale; }
    qint64 told() const { return reporter.told(); }

private:
    // The writing's pace over this long sets the index step's part.
    static constexpr std::chrono::milliseconds paceMeasured{300};
    // What reading a file again for its index takes on one thread, in bytes
    // of its lines a second, as htslib did on the machine measured.
    static constexpr double rereadBytesPerSecond = 250e6;

    struct Given
    {
        double writtenShare = 1;  // of the bytes given, those no longer in a buffer
        double bytes = 0;
    };

    static Given givenSoFar(const SampleGroup &group)
    {
        double handedOn = 0;
        double waiting = 0;
        for (const OutputFile &file : group.files) {
            handedOn += double(file.bytesHandedOn());
            waiting += double(file.bytesWaiting());
        }
        return {handedOn + waiting > 0 ? handedOn / (handedOn + waiting) : 1.0, handedOn + waiting};
    }

    // share: of all the writing.
    void send(Clock::time_point now, double share)
    {
        if (!scaled)
            setScale(now, share);
        const qint64 bar = barAt(now, share);
        if (reporter.told() == 0 && bar > 0) {
            scale.setFirstReport(bar, now);
            firstShare = share;
            firstAt = now;
        }
        reporter.report(now, bar);
    }

    // Once indexes give up for want of memory, their files are read again
    // after the writing, which the scale did not foresee: the bar then goes
    // by the time the rest is foreseen to take.
    qint64 barAt(Clock::time_point now, double share)
    {
        const IndexBudget *budget = indexStep.budget;
        if (!budget || budget->dropped() == 0 || firstShare < 0 || share <= firstShare)
            return scale.writing(share);
        timed = true;
        const double passed = std::chrono::duration<double>(now - firstAt).count();
        const double writingLeft = passed * (1 - share) / (share - firstShare);
        return scale.byTime(now, writingLeft + indexSecondsForeseen(share, budget->dropped()));
    }

    // The indexes still held grow with the lines, alike: the memory holds
    // at the end the share written of those it holds now.
    double indexSecondsForeseen(double share, int dropped) const
    {
        const double keptAtEnd = double(fileCount - dropped) * std::clamp(share, 0.0, 1.0);
        const double secondsPerSave = fileCount > 0 ? indexStep.seconds / fileCount : 0.0;
        const double rereadSeconds =
            fileBytesForeseen / (rereadBytesPerSecond * std::max(indexStep.rereadingThreads, 1));
        return keptAtEnd * secondsPerSave + (double(fileCount) - keptAtEnd) * rereadSeconds;
    }

    void setScale(Clock::time_point now, double share)
    {
        scaled = true;
        const double seconds = std::chrono::duration<double>(now - started).count();
        scale.setIndexStep(seconds > 0 ? share / seconds : 0.0, indexStep.seconds);
    }

    ProgressReporter reporter;
    ProgressScale scale;
    const int fileCount;
    const IndexStepForeseen indexStep;
    const Clock::time_point started;
    bool scaled;  // without an index step, from the start
    bool timed = false;  // by the time foreseen, once an index gave up
    double firstShare = -1;
    Clock::time_point firstAt;
    double fileBytesForeseen = 0;  // a file's at the end of its pass
};

ProgressMeter::IndexStepForeseen indexStepForeseen(const PassSetup &setup, int files)
{
    if (!setup.output.indexes)
        return {};
    return {ProgressScale::indexSeconds(files, setup.output.indexSavers), setup.output.indexBudget,
            setup.output.threads};
}

class Passes
{
public:
    Passes(InputChain &input, LineScreen &screen, SampleFileSet &files, const PassSetup &setup,
           PassListener &listener)
        : input(input)
        , screen(screen)
        , files(files)
        , setup(setup)
        , progress(listener, input.fileSize(), files.count(), indexStepForeseen(setup, files.count()))
    {
    }

    PassesResult run();

private:
    enum class PassResult { Completed, Stopped, Failed };

    bool openGroup(int first, SampleGroup &group);
    bool skipToDataLines();
    void screenInput(int index);
    PassResult runPass(SampleGroup &group, Scatter &scatter, int pass);
    bool closeGroup(SampleGroup &group, Scatter &scatter);
    void failReading(int code)
    {
        result.failure.kind = Failure::Kind::ReadInput;
        result.failure.code = code;
    }

    InputChain &input;
    LineScreen &screen;
    SampleFileSet &files;
    const PassSetup &setup;
    ProgressMeter progress;
    PassesResult result;
    int screened = 0;  // the input whose lines the screen reads
};

PassesResult Passes::run()
{
    const int sampleCount = files.count();
    bool stopped = false;
    int first = 0;
    for (int pass = 0; first < sampleCount && !stopped; ++pass) {
        if (pass > 0 && !skipToDataLines()) {
            failReading(input.errorCode());
            return result;
        }
        SampleGroup group;
        if (!openGroup(first, group))
            return result;
        Scatter scatter(group, setup.output.threads);
        const PassResult passResult = runPass(group, scatter, pass);
        if (passResult == PassResult::Failed || !closeGroup(group, scatter))
            return result;
        if (passResult == PassResult::Completed)
            progress.passDone(group);
        stopped = passResult == PassResult::Stopped;
        if (stopped)
            result.stop = {true, first, group.last() - first, screen.passKeptLines(), sampleCount - group.last()};
        first = group.last();
        // Files of groups not reached yet are complete too.
        if (stopped && (result.failure = files.finishFrom(first, setup.output.indexes)))
            return result;
    }
    // Passes that read a file as it changed would disagree with each other.
    if (!input.checkUnchanged()) {
        failReading(input.errorCode());
        return result;
    }
    if (!stopped)
        progress.finish();
    result.progress = progress.bar();
    result.progressTold = progress.told();
    return result;
}

bool Passes::openGroup(int first, SampleGroup &group)
{
    const int last = std::min<int>(files.count(), first + setup.output.samplesPerPass);
    const size_t bufferBytes = setup.output.fileBufferBytes > 0 ? setup.output.fileBufferBytes
                                                                : sampleBufferSize(last - first, files.compressed());
    group.first = first;
    group.plan = setup.plan;
    group.keep = setup.keep;
    group.rewrite = setup.rewrite;
    group.count = setup.count;
    group.files.reserve(size_t(last - first));
    for (int sample = first; sample < last; ++sample) {
        OutputFile file = files.reopen(sample, bufferBytes);
        if (file.errorCode() != 0) {
            // Other code of the process holds descriptors too: make do with fewer.
            const bool outOfDescriptors = file.errorCode() == EMFILE || file.errorCode() == ENFILE;
            if (outOfDescriptors && !group.files.empty())
                return true;
            result.failure = files.openFailure(sample, file.errorCode());
            return false;
        }
        if (setup.output.indexes)
            file.indexInto(&setup.output.indexes[sample]);
        group.files.push_back(std::move(file));
    }
    return true;
}

bool Passes::skipToDataLines()
{
    return input.checkUnchanged() && input.rewind();
}

// The screen reads each input's lines with its own regions and targets.
void Passes::screenInput(int index)
{
    const OpenedInput &opened = input.input(index);
    screen.startInput(index, opened.regions.get(), opened.targets.get(), opened.header.lineCount() + 1);
    screened = index;
}

// Takes the input in runs of whole lines. Each run is screened line by line
// first; then the threads of the scatter write its lines.
Passes::PassResult Passes::runPass(SampleGroup &group, Scatter &scatter, int pass)
{
    screen.startPass(pass == 0, int(group.files.size()));
    screenInput(0);
    const char *lines;
    size_t size;
    while (input.nextLines(lines, size)) {
        if (input.current() != screened)
            screenInput(input.current());
        const LineScreen::Kept kept = screen.screen(lines, size);
        if (kept.cut) {
            // A file that shrank as it was read ends where it was cut.
            failReading(input.checkUnchanged() ? int(InputEndsInsideLine) : input.errorCode());
            return PassResult::Failed;
        }
        if (!scatter.write(kept.lines, kept.size, kept.intervals)) {
            const int failed = scatter.failedFile();
            result.failure = files.writeFailure(group.first + failed, group.files[size_t(failed)].errorCode());
            return PassResult::Failed;
        }
        if (kept.stopped)
            return PassResult::Stopped;
        progress.update(input.bytesRead(), group);
    }
    if (input.failed()) {
        failReading(input.errorCode());
        return PassResult::Failed;
    }
    return input.stopped() ? PassResult::Stopped : PassResult::Completed;
}

bool Passes::closeGroup(SampleGroup &group, Scatter &scatter)
{
    if (scatter.finishFiles())
        return true;
    const int failed = scatter.failedFile();
    result.failure = files.writeFailure(group.first + failed, group.files[size_t(failed)].errorCode());
    return false;
}

} // namespace

PassesResult writeDataLines(InputChain &input, LineScreen &screen, SampleFileSet &files, const PassSetup &setup,
                            PassListener &listener)
{
    return Passes(input, screen, files, setup, listener).run();
}
