#include "splitplan.h"

#include "header.h"
#include "inputchain.h"
#include "linereader.h"
#include "openinputs.h"
#include "runshape.h"
#include "samplefiles.h"
#include "samplerefusal.h"

#include <QSet>

#include <cerrno>

namespace {

Failure directoryFailure(const QByteArray &path, int code)
{
    Failure why;
    why.kind = Failure::Kind::CreateDirectory;
    why.path = path;
    why.code = code;
    return why;
}

// The first candidate nothing stands at yet: the one a run would make. With
// every one taken, the run would fail on the last.
Failure freeDirectory(FileSystem &fileSystem, const QByteArray &inputPath, QByteArray &directory)
{
    const QList<QByteArray> candidates = directoryCandidates(inputPath);
    for (const QByteArray &candidate : candidates) {
        FileState state;
        if (fileSystem.pathState(candidate, state) == -ENOENT) {
            directory = candidate;
            return Failure();
        }
    }
    return directoryFailure(candidates.last(), EEXIST);
}

// The folder -o gives, refused as a run refuses it: it is new, or an empty
// folder.
Failure givenDirectory(FileSystem &fileSystem, const QByteArray &path, QByteArray &directory)
{
    const int result = fileSystem.checkEmptyDirectory(path);
    if (result != 0 && result != -ENOENT)
        return directoryFailure(path, -result);
    directory = path;
    return Failure();
}

// The files' names as a run gives them: a stem twice gets "_2", ...
QList<QByteArray> fileNames(const QList<QByteArray> &stems, const char *extension)
{
    QSet<QByteArray> used;
    QList<QByteArray> names;
    for (const QByteArray &stem : stems) {
        QByteArray name;
        for (int attempt = 1; name.isEmpty() || used.contains(name); ++attempt)
            name = sampleFileName(stem, attempt, extension);
        used.insert(name);
        names.append(name);
    }
    return names;
}

} // namespace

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
    outcome.stopped = opened.stopped;
    if (outcome.stopped)
        return outcome;
    const InputChain input(std::move(opened.inputs));
    FilterExpression filter;
    if ((outcome.failure = bindRunFilter(request.lines, input.input(0).header, filter)))
        return outcome;
    const QList<QByteArray> &names = input.input(0).header.sampleNames();

    SamplePlan plan;
    if ((outcome.failure = planRunFiles(names, request.samples, plan)))
        return outcome;
    PassPlan passPlan;
    if ((outcome.failure = planRunPasses(request.limits, plan.count(), input.isSeekable(), passPlan)))
        return outcome;
    outcome.passes = passPlan.passes;
    outcome.samplesPerPass = passPlan.samplesPerPass;
    if ((outcome.failure = request.outputDirectory.isEmpty()
                               ? freeDirectory(fileSystem, request.inputPath, outcome.directory)
                               : givenDirectory(fileSystem, request.outputDirectory, outcome.directory)))
        return outcome;

    const OutputKind kind = outputKindOf(request.output, input.input(0).lines->wantsCompressedOutput());
    const bool tbi = request.output.index == OutputFiles::Index::Tbi && !kind.bcf;
    const char *indexSuffix = !kind.indexed ? nullptr : tbi ? ".tbi" : ".csi";
    const QList<QByteArray> fileNamesPlanned =
        fileNames(plan.fileStems, kind.bcf ? ".bcf" : kind.compressed ? ".vcf.gz" : ".vcf");
    for (int i = 0; i < plan.count(); ++i) {
        WrittenFile file;
        file.name = fileNamesPlanned.at(i);
        file.samples = plan.columnNames.at(i).split('\t');
        if (indexSuffix)
            file.indexName = file.name + indexSuffix;
        outcome.files.append(file);
    }
    return outcome;
}
