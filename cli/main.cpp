// ostrel-split: the split engine on the command line. Splits FILE and
// reports the run on stderr, one line each.

#include "arguments.h"
#include "bgzfblock.h"
#include "helptext.h"
#include "openfilelimit.h"
#include "outcomejson.h"
#include "outputfile.h"
#include "processsetup.h"
#include "progressline.h"
#include "split.h"
#include "splitplan.h"
#include "splittexts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

void printLine(const QString &text)
{
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

bool isIgnored(int signalNumber)
{
    struct sigaction current;
    return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The sample folder goes to stdout, alone on its line, so that a script can
// take it: dir=$(ostrel-split -q x.vcf).
void printOut(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

// The run on stderr, one line each: its events as they come, then its end.
// A failure is followed by a detail line (two spaces, the path, the
// reason); a stopped run ends with "Stopped: ..." instead of "Done". With -q
// only what must be told is printed: a failure, a warning, a stop.
class RunPrinter final : public SplitObserver
{
public:
    RunPrinter(const Options &options, ProgressLine &progressLine, const std::atomic<bool> &stop)
        : options(options), progressLine(progressLine), stop(stop)
    {
    }

    bool stopRequested() override { return stop; }
    void started(int sampleCount, int fileCount) override { event(startedText(sampleCount, fileCount)); }
    void linesDone(qint64 lines, int sampleCount) override { event(linesDoneText(lines, sampleCount)); }
    void progressed(qint64 done, qint64 total) override { progressLine.show(done, total); }
    // With --json, the folder is in the JSON, which stdout holds alone.
    void directoryCreated(const QByteArray &path) override
    {
        if (!options.json)
            printOut(path + '\n');
    }

    void finish(const SplitOutcome &outcome)
    {
        progressLine.clear();
        for (const OutcomeText &text : outcomeTexts(options.request, outcome)) {
            if (text.kind == OutcomeText::Kind::Done && options.quiet)
                continue;
            printLine(detailed(text) ? QStringLiteral("  ") + text.text : text.text);
            // After "Not indexed: ...", the command that mends it.
            if (!text.nextStep.isEmpty())
                printLine(text.nextStep);
        }
    }

private:
    // What follows a failure stands under it, indented.
    static bool detailed(const OutcomeText &text)
    {
        return text.kind == OutcomeText::Kind::FailureDetail || text.kind == OutcomeText::Kind::NeedsOtherFolder;
    }

    void event(const QString &text)
    {
        if (options.quiet)
            return;
        progressLine.clear();
        printLine(text);
    }

    const Options &options;
    ProgressLine &progressLine;
    const std::atomic<bool> &stop;
};

// Done, also when the files could not be indexed; a stop keeps the files.
// Options the input's header rules out are a usage error.
int exitStatus(const SplitOutcome &outcome)
{
    if (outcome.status == SplitOutcome::Status::Failed && isUsageFailure(outcome.failure))
        return 2;
    return keptFiles(outcome) ? 0 : 1;
}

// The note a stopped run leaves in its folder, for a run that its last look
// found done: the signal came after it.
void leaveStopNote(const SplitRequest &request, SplitOutcome &outcome)
{
    if (outcome.directory.isEmpty())
        return;
    const QByteArray text = stopNoteText(request, outcome);
    OutputFile note(FileSystem::real());
    if (note.create(outcome.directory + '/' + stopNoteName, 0) && note.write(text.constData(), size_t(text.size()))
        && note.finish())
        outcome.stopNoteName = stopNoteName;
}

// Turns SIGHUP, SIGINT and SIGTERM into a stop request, so a stopped run
// still flushes and closes its files; a signal ignored when the program
// started (a background job's SIGINT) stays ignored. The signals are blocked
// in every thread and taken here, which keeps the handling out of signal
// context.
class StopOnSignal
{
public:
    explicit StopOnSignal(std::atomic<bool> &stop)
    {
        sigemptyset(&stopSignals);
        for (const int number : {SIGHUP, SIGINT, SIGTERM}) {
            if (!isIgnored(number))
                sigaddset(&stopSignals, number);
        }
        sigset_t blocked = stopSignals;
        sigaddset(&blocked, wakeSignal());
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        watcher = std::thread([this, &stop, blocked] { watch(stop, blocked); });
    }

    ~StopOnSignal()
    {
        if (watcher.joinable())
            finish();
    }

    // Ends the watch once the run is over; returns the signal that stopped
    // it, 0 if none. A signal that came as the run ended, before the watcher
    // took it, still counts.
    int finish()
    {
        pthread_kill(watcher.native_handle(), wakeSignal());
        watcher.join();
        const timespec now{0, 0};
        const int number = sigtimedwait(&stopSignals, nullptr, &now);
        if (number > 0 && signalNumber == 0)
            signalNumber = number;
        return signalNumber;
    }

private:
    // Tells the watcher that the run is over.
    static int wakeSignal() { return SIGRTMIN; }

    void watch(std::atomic<bool> &stop, sigset_t awaited)
    {
        int number = 0;
        while (sigwait(&awaited, &number) == 0 && number != wakeSignal()) {
            if (signalNumber == 0) {
                signalNumber = number;
                stop = true;
            }
        }
    }

    sigset_t stopSignals;
    std::atomic<int> signalNumber{0};
    std::thread watcher;
};

// --plan: the folder, then each file a line, its name and its samples
// tab-separated; or the JSON. Its failure is told as a run's.
int printPlan(const SplitPlanOutcome &plan, RunPrinter &printer, const Options &options, int signalNumber)
{
    const SplitOutcome outcome = planAsOutcome(plan);
    printer.finish(outcome);
    // The notes a run would end with that the header alone tells.
    if (outcome.status == SplitOutcome::Status::Done) {
        for (const QString &note : warningTexts(outcome))
            printLine(note);
    }
    if (options.json) {
        printOut(planJson(options.request, plan));
    } else if (outcome.status == SplitOutcome::Status::Done) {
        if (!options.quiet)
            printLine(plannedText(int(plan.files.size()), plan.passes));
        QByteArray lines = plan.directory + '\n';
        for (const WrittenFile &file : plan.files)
            lines += file.name + '\t' + file.samples.join('\t') + '\n';
        printOut(lines);
    }
    if (signalNumber != 0)
        return 128 + signalNumber;
    return outcome.status == SplitOutcome::Status::Failed ? exitStatus(outcome) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    prepareProcessForSplitting();
    // A reader of our messages that went away costs the messages, not the run.
    std::signal(SIGPIPE, SIG_IGN);

    Options options;
    switch (parseArguments(argc, argv, options)) {
    case Parse::Help:
        printOut(usageLine() + helpText());
        return 0;
    case Parse::Version:
        std::printf("ostrel-split " OSTREL_VERSION "\nBGZF level 1 (-O z1, b1): %s; levels 2 to 9: libdeflate\n",
                    levelOneDeflate());
        return 0;
    case Parse::Refused:
        // The reason, then the usage line: what was wrong, then what is right.
        std::fputs(("ostrel-split: " + options.problem + '\n').constData(), stderr);
        std::fputs(usageLine().constData(), stderr);
        return 2;
    case Parse::Run:
        break;
    }

    raiseOpenFileLimit();
    // Scripts and logs (stderr not a terminal) see only the message lines.
    ProgressLine progressLine(stderr, !options.quiet && isatty(STDERR_FILENO));
    std::atomic<bool> stop{false};
    RunPrinter printer(options, progressLine, stop);

    StopOnSignal stopOnSignal(stop);
    options.request.report.stopNote = stopNoteText;
    const SplitRequest &request = options.request;
    // The plan first: the watch must outlast it, so a stop reaches a plan
    // waiting on a pipe.
    if (options.plan) {
        const SplitPlanOutcome plan = planSplit(request, printer);
        return printPlan(plan, printer, options, stopOnSignal.finish());
    }
    SplitOutcome outcome = splitVcf(request, printer);
    const int signalNumber = stopOnSignal.finish();
    // A signal taken after the run's last look at the stop flag still makes
    // the exit status a stop's, so the last line must say so too.
    if (signalNumber != 0 && outcome.status == SplitOutcome::Status::Done) {
        outcome.status = SplitOutcome::Status::Stopped;
        leaveStopNote(request, outcome);
    }

    printer.finish(outcome);
    if (options.json)
        printOut(outcomeJson(request, outcome, signalNumber));
    if (signalNumber != 0)
        return 128 + signalNumber;
    return exitStatus(outcome);
}
