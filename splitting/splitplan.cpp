/*
 * Answers two questions from an input's header: which files a split would produce, and which
 * samples the input names. planSplit chains the helpers, each step feeding the next: opened
 * inputs, header binding, sample plan, passes, output check. The first failure ends the chain, and
 * the outcome keeps what was filled in before it.
 */
#include "splitplan.h"

#include "header.h"
#include "headerbinding.h"
#include "inputchain.h"
#include "linereader.h"
#include "openinputs.h"
#include "outputcheck.h"
#include "runshape.h"
#include "samplerefusal.h"

// The run's own steps up to its first data line, each checking as the run
// checks; nothing is made.
SplitPlanOutcome planSplit(const SplitRequest &request, SplitObserver &observer)
{
    FileSystem &fileSystem = request.limits.fileSystem ? *request.limits.fileSystem : FileSystem::real();
    const StopCheck stop([&observer] { return observer.stopRequested(); });
    SplitPlanOutcome outcome;
    RunInputs opened;
    if (const Failure why = openRunInputs(fileSystem, request, stop, opened)) {
        outcome.failure = why;
        return outcome;
    }
    // A stop is no failure: the outcome returns with failure unset, before the header is used.
    outcome.stopped = opened.stopped;
    if (outcome.stopped)
        return outcome;
    // Only the inputs are moved out; opened.headerBlock is still read below.
    const InputChain input(std::move(opened.inputs));
    HeaderBinding bound;
    if ((outcome.failure = bindToHeader(request, opened.headerBlock, bound)))
        return outcome;
    outcome.absentKeptTags = bound.absentKeptTags;
    outcome.filterCommaLists = bound.filterCommaLists;

    SamplePlan plan;
    // Unknown names go straight into the outcome, so they reach the caller even when the plan is
    // refused.
    if ((outcome.failure = planRunFiles(input.input(0).header.sampleNames(), request.samples, request.forceSamples, plan,
                                        outcome.unknownSamples)))
        return outcome;
    if ((outcome.failure = filterSamplesFailure(bound.filter, plan)))
        return outcome;
    PassPlan passPlan;
    // Seekability counts because a further pass has to read the input again.
    if ((outcome.failure = planRunPasses(request.limits, plan.count(), input.isSeekable(), passPlan)))
        return outcome;
    outcome.passes = passPlan.passes;
    outcome.samplesPerPass = passPlan.samplesPerPass;
    const OutputKind kind = outputKindOf(request.output, input.input(0).lines->wantsCompressedOutput());
    const QByteArray filesHeader = filesHeaderBlock(request.rewrite, opened.headerBlock);
    PlannedFolder planned;
    if ((outcome.failure = checkRunOutput(fileSystem, request, kind, filesHeader, plan, planned)))
        return outcome;
    outcome.directory = planned.directory;

    // BCF never gets .tbi: with Tbi requested, an indexed a.bcf is listed with a.bcf.csi.
    const bool tbi = request.output.index == OutputFiles::Index::Tbi && !kind.bcf;
    const char *indexSuffix = !kind.indexed ? nullptr : tbi ? ".tbi" : ".csi";
    for (int i = 0; i < plan.count(); ++i) {
        WrittenFile file;
        file.name = planned.fileNames.at(i);
        // One file may hold several samples, their names joined by tabs: "S1\tS2" becomes two
        // entries.
        file.samples = plan.columnNames.at(i).split('\t');
        if (indexSuffix)
            file.indexName = file.name + indexSuffix;
        outcome.files.append(file);
    }
    return outcome;
}

SampleNamesOutcome readSampleNames(const QByteArray &path, SplitObserver &observer)
{
    SampleNamesOutcome outcome;
    OpenedInput input;
    const StopCheck stop([&observer] { return observer.stopRequested(); });
    outcome.failure = openInputHeader(FileSystem::real(), path, SplitRequest(), stop, input, outcome.stopped);
    // Without a header, after a failure or a stop, names stays empty.
    if (input.headerFound)
        outcome.names = input.header.sampleNames();
    return outcome;
}
