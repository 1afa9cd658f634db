// ostrel-split: the split engine on the command line. Splits FILE and
// reports the run on stderr, one line each.

#include "arguments.h"
#include "helptext.h"
#include "openfilelimit.h"
#include "processsetup.h"
#include "progressline.h"
#include "split.h"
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
void printFolder(const QByteArray &path)
{
    const QByteArray line = path + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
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
    void started(int sampleCount) override { event(startedText(sampleCount)); }
    void linesDone(qint64 lines, int sampleCount) override { event(linesDoneText(lines, sampleCount)); }
    void progressed(qint64 done, qint64 total) override { progressLine.show(done, total); }
    void directoryCreated(const QByteArray &path) override { printFolder(path); }

    void finish(const SplitOutcome &outcome)
    {
        progressLine.clear();
        if (outcome.status == SplitOutcome::Status::Failed) {
            printLine(failureText(outcome));
            if (const QString detail = failureDetailText(outcome); !detail.isEmpty())
                printLine(QStringLiteral("  ") + detail);
            if (const QString step = commandLineNextStepText(outcome, !options.outputDirectory.isEmpty());
                !step.isEmpty())
                printLine(QStringLiteral("  ") + step);
            return;
        }
        // A run that could not index its files, or whose lines are ragged,
        // is done, but the user should know.
        if (keptFiles(outcome)) {
            for (const QString &warning : commandLineWarningTexts(outcome, options.input))
                printLine(warning);
        }
        // Also a stop that came before any file was made is told.
        if (outcome.status == SplitOutcome::Status::Stopped)
            printLine(stoppedText(outcome));
        else if (!options.quiet)
            printLine(doneText());
    }

private:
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
int exitStatus(const SplitOutcome &outcome)
{
    return keptFiles(outcome) ? 0 : 1;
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

} // namespace

int main(int argc, char **argv)
{
    prepareProcessForSplitting();
    // A reader of our messages that went away costs the messages, not the run.
    std::signal(SIGPIPE, SIG_IGN);

    Options options;
    switch (parseArguments(argc, argv, options)) {
    case Parse::Help:
        std::fputs(usageLine, stdout);
        std::fputs(helpText, stdout);
        return 0;
    case Parse::Version:
        std::puts("ostrel-split " OSTREL_VERSION);
        return 0;
    case Parse::Refused:
        // The reason, then the usage line: what was wrong, then what is right.
        std::fputs(("ostrel-split: " + options.problem + '\n').constData(), stderr);
        std::fputs(usageLine, stderr);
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
    SplitLimits limits;
    limits.threads = options.threads;
    SplitOutcome outcome =
        splitVcf({options.input, options.outputDirectory, options.split, limits, options.moreInputs}, printer);
    const int signalNumber = stopOnSignal.finish();
    // A signal taken after the run's last look at the stop flag still makes
    // the exit status a stop's, so the last line must say so too.
    if (signalNumber != 0 && outcome.status == SplitOutcome::Status::Done)
        outcome.status = SplitOutcome::Status::Stopped;

    printer.finish(outcome);
    if (signalNumber != 0)
        return 128 + signalNumber;
    return exitStatus(outcome);
}
