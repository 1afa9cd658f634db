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

    ProgressMeter(PassListener &listener, qint64 inputSize, int fileCount, double indexSeconds)
        : reporter([&listener](qint64 done, qint64 total) { listener.progressed(done, total); }, inputSize)
        , scale(inputSize)
        , fileCount(fileCount)
        , indexSeconds(indexSeconds)
        , started(Clock::now())
        , scaled(indexSeconds <= 0)
    {
    }

    void update(qint64 readInPass, const SampleGroup &group)
    {
        const auto now = Clock::now();
        if (scale.whole() <= 0 || !reporter.due(now) || (!scaled && now - started < paceMeasured))
            return;
        const double read = double(std::min(readInPass, scale.whole())) / double(scale.whole());
        send(now, ProgressScale::writingShare(group.first, int(group.files.size()), read * writtenShare(group),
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

    void finish() { send(Clock::now(), 1.0); }

    const ProgressScale &bar() const { return scale; }
    qint64 told() const { return reporter.told(); }

private:
    // The writing's pace over this long sets the index step's part.
    static constexpr std::chrono::milliseconds paceMeasured{300};

    // Of the bytes the group's files were given, those no longer in a buffer.
    static double writtenShare(const SampleGroup &group)
    {
        double handedOn = 0;
        double waiting = 0;
        for (const OutputFile &file : group.files) {
            handedOn += double(file.bytesHandedOn());
            waiting += double(file.bytesWaiting());
        }
        return handedOn + waiting > 0 ? handedOn / (handedOn + waiting) : 1.0;
    }

    // share: of all the writing.
    void send(Clock::time_point now, double share)
    {
        if (!scaled)
            setScale(now, share);
        const qint64 bar = scale.writing(share);
        if (reporter.told() == 0 && bar > 0)
            scale.setFirstReport(bar, now);
        reporter.report(now, bar);
    }

    void setScale(Clock::time_point now, double share)
    {
        scaled = true;
        const double seconds = std::chrono::duration<double>(now - started).count();
        scale.setIndexStep(seconds > 0 ? share / seconds : 0.0, indexSeconds);
    }

    ProgressReporter reporter;
    ProgressScale scale;
    const int fileCount;
    const double indexSeconds;  // 0 when no index step follows
    const Clock::time_point started;
    bool scaled;  // without an index step, from the start
};

class Passes
{
public:
    Passes(InputChain &input, LineScreen &screen, SampleFileSet &files, const PassSetup &setup,
           PassListener &listener)
        : input(input)
        , screen(screen)
        , files(files)
        , setup(setup)
        , progress(listener, input.fileSize(), files.count(),
                   setup.output.indexes ? ProgressScale::indexSeconds(files.count(), setup.output.indexSavers) : 0.0)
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
