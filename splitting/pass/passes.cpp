#include "passes.h"

#include "inputchain.h"
#include "linescreen.h"
#include "passplan.h"
#include "samplefiles.h"
#include "scatter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

// Turns the bytes whose lines were written in each pass into one rise over
// all passes, sent at most every tenth of a second: to the input's size, or
// short of it by the index step's share when indexes follow, which the run
// reports at its end. The lines read count only in the share of their bytes
// that left the files' buffers: with thousands of files, what the buffers
// hold takes long to write out when the input has been read, and a bar at
// the input's end would promise the end too soon.
class ProgressMeter
{
public:
    ProgressMeter(PassListener &listener, qint64 inputSize, int passes, bool indexesFollow)
        : listener(listener)
        , size(inputSize)
        , end(indexesFollow ? inputSize - std::max<qint64>(1, inputSize / indexStepShare) : inputSize)
        , plannedPasses(passes)
    {
    }

    void update(int pass, qint64 readInPass, const SampleGroup &group)
    {
        const auto now = std::chrono::steady_clock::now();
        if (size <= 0 || now - lastSent < interval)
            return;
        lastSent = now;
        plannedPasses = std::max(plannedPasses, pass + 1);
        const auto written = qint64(double(std::min(readInPass, size)) * writtenShare(group));
        const qint64 passesDone = (qint64(pass) * size + written) / plannedPasses;
        send(scaled(passesDone));
    }

    // A pass's files are complete once its group is closed: told at once
    // when nothing was, else as often as the rest.
    void passDone(int pass)
    {
        const auto now = std::chrono::steady_clock::now();
        if (sent > 0 && now - lastSent < interval)
            return;
        lastSent = now;
        plannedPasses = std::max(plannedPasses, pass + 1);
        send(scaled(qint64(pass + 1) * size / plannedPasses));
    }

    void finish() { send(end); }

private:
    static constexpr std::chrono::milliseconds interval{100};
    // One tenth of the whole for the indexes, read again or saved.
    static constexpr qint64 indexStepShare = 10;

    // Bytes of the input done as a share of the bar short of the index step;
    // in double, as the product passes qint64 for inputs past 3 GB.
    qint64 scaled(qint64 done) const { return size > 0 ? qint64(double(done) * double(end) / double(size)) : 0; }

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

    void send(qint64 done)
    {
        if (size <= 0 || done <= sent)
            return;
        sent = done;
        listener.progressed(done, size);
    }

    PassListener &listener;
    const qint64 size;
    const qint64 end;
    int plannedPasses;
    qint64 sent = 0;
    std::chrono::steady_clock::time_point lastSent;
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
        , progress(listener, input.fileSize(),
                   (files.count() + setup.output.samplesPerPass - 1) / setup.output.samplesPerPass,
                   setup.output.indexes != nullptr)
    {
    }

    PassesResult run();

private:
    enum class PassResult { Completed, Stopped, Failed };

    bool openGroup(int first, SampleGroup &group);
    bool skipToDataLines();
    void screenInput(int index);
    PassResult runPass(SampleGroup &group, int pass);
    bool closeGroup(SampleGroup &group);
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
        const PassResult passResult = runPass(group, pass);
        if (passResult == PassResult::Failed || !closeGroup(group))
            return result;
        if (passResult == PassResult::Completed)
            progress.passDone(pass);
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
Passes::PassResult Passes::runPass(SampleGroup &group, int pass)
{
    screen.startPass(pass == 0, int(group.files.size()));
    screenInput(0);
    Scatter scatter(group, setup.output.threads);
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
        progress.update(pass, input.bytesRead(), group);
    }
    if (input.failed()) {
        failReading(input.errorCode());
        return PassResult::Failed;
    }
    return input.stopped() ? PassResult::Stopped : PassResult::Completed;
}

bool Passes::closeGroup(SampleGroup &group)
{
    for (size_t i = 0; i < group.files.size(); ++i) {
        if (!group.files[i].finish()) {
            result.failure = files.writeFailure(group.first + int(i), group.files[i].errorCode());
            return false;
        }
    }
    return true;
}

} // namespace

PassesResult writeDataLines(InputChain &input, LineScreen &screen, SampleFileSet &files, const PassSetup &setup,
                            PassListener &listener)
{
    return Passes(input, screen, files, setup, listener).run();
}
