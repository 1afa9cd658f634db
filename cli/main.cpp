// ostrel-split: the split engine on the command line. Splits FILE and
// reports the run on stderr, one line each.

#include "openfilelimit.h"
#include "processsetup.h"
#include "progressline.h"
#include "split.h"
#include "splittexts.h"

#include <QByteArray>
#include <QFile>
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

const char usageLine[] = "Usage: ostrel-split [-o DIR] [-O v|z|z0..z9] [--index tbi|csi | --no-index] "
                         "[-s [^]LIST | -S FILE] [--alt-only] [-r REGIONS] [-R FILE] [-q] FILE\n";
const char helpText[] =
    "Splits a multi-sample VCF file (plain, or gzip-compressed: BGZF or gzip)\n"
    "into one VCF file per sample.\n"
    "\n"
    "The files go into a new directory beside FILE, named after it with\n"
    "\"_samples\" appended (then \"_samples2\" ... \"_samples10\" if taken);\n"
    "its path is printed on stdout as soon as it exists.\n"
    "\n"
    "  -o DIR           write the files into DIR instead; DIR must not exist yet\n"
    "  -O v|z|zN        plain .vcf files (v) or BGZF-compressed .vcf.gz files\n"
    "                   (z; zN: compression level N, 0 to 9, 5 by default);\n"
    "                   without -O, compressed when FILE is\n"
    "  --index tbi|csi  the index beside each compressed file: .tbi (default)\n"
    "                   or .csi; .csi anyway where a position is beyond .tbi\n"
    "  --no-index       write no index files\n"
    "  -s, --samples [^]LIST\n"
    "                   only these samples (comma-separated) get a file; with\n"
    "                   ^, all samples but these\n"
    "  -S, --samples-file FILE\n"
    "                   the samples from a file, one a line, each optionally\n"
    "                   followed by a tab and its file name (without suffix)\n"
    "  --alt-only       a line whose FORMAT starts with GT goes to a sample's\n"
    "                   file only when the sample's GT holds an allele other\n"
    "                   than 0\n"
    "  -r, --regions CHR|CHR:FROM|CHR:FROM-TO[,...]\n"
    "                   only the data lines whose CHROM matches and whose POS\n"
    "                   lies in a region (1-based, inclusive); each line once\n"
    "  -R, --regions-file FILE\n"
    "                   the same from a file of tab-separated CHR, FROM, TO\n"
    "                   lines ('#' lines skipped); read through the index of a\n"
    "                   compressed FILE when one is beside it\n"
    "  -q               print only a failure, a warning (\"Not indexed: ...\",\n"
    "                   \"Note: ...\") or the \"Stopped: ...\" line\n"
    "  --help           show this help\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 done (also when the files could not be indexed), 1 failed,\n"
    "2 usage error, 129/130/143 stopped by SIGHUP/SIGINT/SIGTERM (the files\n"
    "written so far are kept, each complete).\n";

// Paths stay bytes, exactly as given: a name need not be valid UTF-8.
struct Options
{
    QByteArray input;
    QByteArray outputDirectory;
    OutputSpec split;
    bool quiet = false;
    QByteArray problem;  // why a value was refused, for a usage error of its own
};

enum class Parse { Run, Help, Version, Error, BadValue };

// bcftools' letters: v, z, or z and a level.
bool parseFormat(const QByteArray &value, Options &options)
{
    if (value == "v") {
        options.split.format = OutputSpec::Format::Plain;
        return true;
    }
    const bool withLevel = value.size() == 2 && value.at(1) >= '0' && value.at(1) <= '9';
    if (!value.startsWith('z') || (value.size() != 1 && !withLevel))
        return false;
    options.split.format = OutputSpec::Format::Compressed;
    if (withLevel)
        options.split.compressionLevel = value.at(1) - '0';
    return true;
}

bool parseIndex(const QByteArray &value, Options &options)
{
    if (value != "tbi" && value != "csi")
        return false;
    options.split.index = value == "tbi" ? OutputSpec::Index::Tbi : OutputSpec::Index::Csi;
    return true;
}

bool readWholeFile(const QByteArray &path, QByteArray &text, Options &options)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) {
        options.problem = "Unable to read " + path + ": " + file.errorString().toLocal8Bit();
        return false;
    }
    text = file.readAll();
    return true;
}

Parse parseRegionOption(const QByteArray &option, const QByteArray &value, Options &options)
{
    options.split.selectRegions = true;
    const bool fromFile = option == "-R" || option == "--regions-file";
    QByteArray text = value;
    if (fromFile && !readWholeFile(value, text, options))
        return Parse::BadValue;
    QByteArray bad;
    const bool parsed = fromFile ? parseRegionsFile(text, options.split.regions, bad)
                                 : parseRegions(text, options.split.regions, bad);
    if (parsed)
        return Parse::Run;
    options.problem = "Malformed region: " + bad;
    return Parse::BadValue;
}

Parse parseSampleOption(const QByteArray &option, const QByteArray &value, Options &options)
{
    // One list of samples: two would leave unclear which wins.
    if (options.split.selectSamples)
        return Parse::Error;
    options.split.selectSamples = true;
    if (option == "-s" || option == "--samples") {
        options.split.samples = parseSampleList(value, options.split.excludeSamples);
        return Parse::Run;
    }
    QByteArray text;
    if (!readWholeFile(value, text, options))
        return Parse::BadValue;
    options.split.samples = parseSamplesFile(text);
    return Parse::Run;
}

Parse parseArguments(int argc, char **argv, Options &options)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            return Parse::Help;
        } else if (!optionsEnded && arg == "--version") {
            return Parse::Version;
        } else if (!optionsEnded && arg == "-q") {
            options.quiet = true;
        } else if (!optionsEnded && arg == "-o") {
            if (++i == argc || argv[i][0] == '\0')
                return Parse::Error;
            options.outputDirectory = argv[i];
        } else if (!optionsEnded && arg.startsWith("-O")) {
            const QByteArray value = arg.size() > 2 ? arg.mid(2) : ++i < argc ? QByteArray(argv[i]) : QByteArray();
            if (!parseFormat(value, options))
                return Parse::Error;
        } else if (!optionsEnded && arg == "--index") {
            if (++i == argc || !parseIndex(argv[i], options))
                return Parse::Error;
        } else if (!optionsEnded && arg == "--no-index") {
            options.split.index = OutputSpec::Index::None;
        } else if (!optionsEnded && (arg == "-r" || arg == "--regions" || arg == "-R" || arg == "--regions-file")) {
            if (++i == argc)
                return Parse::Error;
            if (const Parse result = parseRegionOption(arg, argv[i], options); result != Parse::Run)
                return result;
        } else if (!optionsEnded && (arg == "-s" || arg == "--samples" || arg == "-S" || arg == "--samples-file")) {
            if (++i == argc)
                return Parse::Error;
            if (const Parse result = parseSampleOption(arg, argv[i], options); result != Parse::Run)
                return result;
        } else if (!optionsEnded && arg == "--alt-only") {
            options.split.altOnly = true;
        } else if (!optionsEnded && arg.startsWith('-') && arg.size() > 1) {
            return Parse::Error;
        } else if (options.input.isEmpty() && !arg.isEmpty()) {
            options.input = arg;
        } else {
            return Parse::Error;
        }
    }
    return options.input.isEmpty() ? Parse::Error : Parse::Run;
}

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
    RunPrinter(bool quiet, ProgressLine &progressLine, const std::atomic<bool> &stop)
        : quiet(quiet), progressLine(progressLine), stop(stop)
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
            return;
        }
        if (!keptFiles(outcome))
            return;
        // A run that could not index its files, or whose lines are ragged,
        // is done, but the user should know.
        for (const QString &warning : warningTexts(outcome))
            printLine(warning);
        if (outcome.status == SplitOutcome::Status::Stopped)
            printLine(stoppedText(outcome));
        else if (!quiet)
            printLine(doneText());
    }

private:
    void event(const QString &text)
    {
        if (quiet)
            return;
        progressLine.clear();
        printLine(text);
    }

    const bool quiet;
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
    case Parse::Error:
        std::fputs(usageLine, stderr);
        return 2;
    case Parse::BadValue:
        printLine(QString::fromLocal8Bit(options.problem));
        return 2;
    case Parse::Run:
        break;
    }

    raiseOpenFileLimit();
    // Scripts and logs (stderr not a terminal) see only the message lines.
    ProgressLine progressLine(stderr, !options.quiet && isatty(STDERR_FILENO));
    std::atomic<bool> stop{false};
    RunPrinter printer(options.quiet, progressLine, stop);

    StopOnSignal stopOnSignal(stop);
    const SplitOutcome outcome = splitVcf({options.input, options.outputDirectory, options.split, SplitLimits()}, printer);
    const int signalNumber = stopOnSignal.finish();

    printer.finish(outcome);
    if (signalNumber != 0)
        return 128 + signalNumber;
    return exitStatus(outcome);
}
