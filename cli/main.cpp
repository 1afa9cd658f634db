// ostrel-split: the split engine on the command line. Runs one Worker on FILE
// and reports its status messages on stderr, one line each.

#include "arguments.h"
#include "processsetup.h"
#include "progressline.h"
#include "worker.h"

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

// The run's messages on stderr, one line each. A failure is followed by a
// detail line (two spaces, the path, the reason); a stopped run ends with
// "Stopped: ..." instead of "Done". With -q only what must be told is
// printed: a failure (at the end), a warning, a stop.
class RunPrinter
{
public:
    RunPrinter(bool quiet, ProgressLine &progressLine) : quiet(quiet), progressLine(progressLine) {}

    void message(const QString &text)
    {
        lastMessage = text;
        const bool isDone = text == QLatin1String("Done");
        if (isDone && stoppedLines >= 0)
            print(QStringLiteral("Stopped: the files hold the first %1 data lines").arg(stoppedLines));
        else if (!quiet || isWarning(text))
            print(text);
    }

    void detail(const QString &text)
    {
        lastDetail = QStringLiteral("  ") + text;
        if (!quiet)
            print(lastDetail);
    }

    void stopped(qint64 dataLines) { stoppedLines = dataLines; }

    void finish()
    {
        progressLine.clear();
        if (quiet && !succeeded() && !lastMessage.isEmpty()) {
            print(lastMessage);
            if (!lastDetail.isEmpty())
                print(lastDetail);
        }
    }

    bool succeeded() const { return lastMessage == QLatin1String("Done"); }

private:
    // A run that could not index its files, or whose lines are ragged, is
    // done, but the user should know.
    static bool isWarning(const QString &text)
    {
        return text.startsWith(QLatin1String("Not indexed: ")) || text.startsWith(QLatin1String("Note: "));
    }

    void print(const QString &text)
    {
        progressLine.clear();
        printLine(text);
    }

    const bool quiet;
    ProgressLine &progressLine;
    QString lastMessage;
    QString lastDetail;
    qint64 stoppedLines = -1;
};

// Turns SIGHUP, SIGINT and SIGTERM into a stop request, so a stopped run
// still flushes and closes its files; a signal ignored when the program
// started (a background job's SIGINT) stays ignored. The signals are blocked
// in every thread and taken here, which keeps the handling out of signal
// context.
class StopOnSignal
{
public:
    explicit StopOnSignal(Worker &worker)
    {
        sigemptyset(&stopSignals);
        for (const int number : {SIGHUP, SIGINT, SIGTERM}) {
            if (!isIgnored(number))
                sigaddset(&stopSignals, number);
        }
        sigset_t blocked = stopSignals;
        sigaddset(&blocked, wakeSignal());
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        watcher = std::thread([this, &worker, blocked] { watch(worker, blocked); });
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

    void watch(Worker &worker, sigset_t awaited)
    {
        int number = 0;
        while (sigwait(&awaited, &number) == 0 && number != wakeSignal()) {
            if (signalNumber == 0) {
                signalNumber = number;
                worker.requestStop();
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

    Worker worker;
    worker.setFilePath(options.input);
    worker.setOutputDirectory(options.outputDirectory);
    worker.setOptions(options.split);
    // Scripts and logs (stderr not a terminal) see only the message lines.
    ProgressLine progressLine(stderr, !options.quiet && isatty(STDERR_FILENO));
    RunPrinter printer(options.quiet, progressLine);
    QObject::connect(&worker, &Worker::sampleFolderCreated, [](const QByteArray &path) { printFolder(path); });
    QObject::connect(&worker, &Worker::sendProgressMsg, [&](const QString &message) { printer.message(message); });
    QObject::connect(&worker, &Worker::sendFailureDetail, [&](const QString &detail) { printer.detail(detail); });
    QObject::connect(&worker, &Worker::stoppedAfter, [&](qint64 dataLines) { printer.stopped(dataLines); });
    QObject::connect(&worker, &Worker::progressed, [&](qint64 done, qint64 total) { progressLine.show(done, total); });

    StopOnSignal stopOnSignal(worker);
    worker.process();
    const int signalNumber = stopOnSignal.finish();

    printer.finish();
    if (signalNumber != 0)
        return 128 + signalNumber;
    return printer.succeeded() ? 0 : 1;
}
