/*
 * Drives the passes over the input: a pass opens one group of sample files, takes the data lines
 * from the input chain run by run, has them screened, hands what is kept to the scatter for
 * writing, then closes the group. The next pass rewinds the input and goes on at the first file
 * not yet written. The result is shared by the steps, which record a failure there and return
 * early. A stop is no failure: the open group is still closed, and the result tells how far the
 * files got.
 */
#include "passes.h"

#include "inputchain.h"
#include "linescreen.h"
#include "passplan.h"
#include "progressmeter.h"
#include "samplefiles.h"
#include "scatter.h"

#include <algorithm>
#include <cerrno>

namespace {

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
    // The helpers store what went wrong here before they report failure, so run() can return it as
    // it stands.
    PassesResult result;
    int screened = 0;  // the input whose lines the screen reads
};

PassesResult Passes::run()
{
    const int sampleCount = files.count();
    bool stopped = false;
    int first = 0;
    for (int pass = 0; first < sampleCount && !stopped; ++pass) {
        // The first pass needs no rewind, since the inputs already stand at their first data
        // lines.
        if (pass > 0 && !skipToDataLines()) {
            failReading(input.errorCode());
            return result;
        }
        SampleGroup group;
        if (!openGroup(first, group))
            return result;
        Scatter scatter(group, setup.output.threads);
        const PassResult passResult = runPass(group, scatter, pass);
        // A stopped pass closes its group as well, so a write error that shows up only on
        // finishing the files is still reported.
        if (passResult == PassResult::Failed || !closeGroup(group, scatter))
            return result;
        if (passResult == PassResult::Completed)
            progress.passDone(group);
        stopped = passResult == PassResult::Stopped;
        // With first 200, group.last() 300 and 1000 files, a stop after 50 kept lines gives 200
        // complete, 100 partial and 700 empty files; with no line kept, all 800 count as empty.
        if (stopped)
            result.stop = {true, FilesAtStop::at(first, group.last() - first, screen.passKeptLines(), sampleCount)};
        // Taken from the group, not from samplesPerPass, because openGroup() may have opened fewer
        // files than planned.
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
    group.stats = setup.stats;
    group.files.reserve(size_t(last - first));
    for (int sample = first; sample < last; ++sample) {
        OutputFile file = files.reopen(sample, bufferBytes);
        if (file.errorCode() != 0) {
            // Other code of the process holds descriptors too: make do with fewer.
            const bool outOfDescriptors = file.errorCode() == EMFILE || file.errorCode() == ENFILE;
            // Running out of descriptors is fatal only for a group's first file: a group without
            // files would leave run() at the same place forever.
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
    // Must come before screenInput(): it sets the pass's line count to 0, which startInput() then
    // takes as the line where the input starts.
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
        // Written before the stop is looked at, so the files hold the lines that passKeptLines()
        // has counted.
        if (!scatter.write(kept.lines, kept.size, kept.intervals)) {
            const int failed = scatter.failedFile();
            // The scatter numbers files within the group: its file 7, in a group that starts at
            // 200, is the plan's file 207.
            result.failure = files.writeFailure(group.first + failed, group.files[size_t(failed)].errorCode());
            return PassResult::Failed;
        }
        if (kept.stopped)
            return PassResult::Stopped;
        progress.update(input.bytesRead(), group);
    }
    // nextLines() returns false at the end, on an error and on a stop alike, so the three are told
    // apart here, an error first.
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
