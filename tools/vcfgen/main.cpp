// vcfgen: writes a deterministic, realistic multi-sample VCF for benchmarks
// and large-input tests. The same options and seed give byte-identical output.

#include "outputbuffer.h"
#include "vcfgenerator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

const char versionText[] = "vcfgen 1\n";
const char usageText[] =
    "Usage: vcfgen --samples N --lines L --format gt|rich [--seed S] [--span B] [--chr-prefix]\n"
    "              [-o FILE]\n"
    "\n"
    "Writes a multi-sample VCF with N samples and L data lines to FILE or stdout.\n"
    "  --format gt     FORMAT is GT (phased genotypes only)\n"
    "  --format rich   FORMAT is GT:AD:DP:GQ:PL\n"
    "  --seed S        random seed (default 1); the same seed gives the same bytes\n"
    "  --span B        spread the lines over about B bases from the start of\n"
    "                  chromosome 20 (default: about 100 bases apart, moving on\n"
    "                  to 21, 22, X, Y as each fills)\n"
    "  --chr-prefix    name chromosomes chr20, chr21, ... instead of 20, 21, ...\n";

// Samples are cast to uint32_t, and the haplotype count, twice this bound at 20,000,000, must also
// fit the 32-bit bounds passed to the random draws.
constexpr uint64_t maxSamples = 10000000;
constexpr uint64_t maxLines = 100000000;
constexpr uint64_t maxSpan = 1000000000;

struct Options
{
    GeneratorSettings settings;
    std::string outputPath;
    bool formatGiven = false;
    bool samplesGiven = false;
    bool linesGiven = false;
};

// Exits with 2 for a bad command line, which keeps it apart from the 1 that main returns when an
// exception stops the run.
[[noreturn]] void usageError(const std::string &message)
{
    std::fprintf(stderr, "vcfgen: %s (see vcfgen --help)\n", message.c_str());
    std::exit(2);
}

// The whole text must be a decimal number within low to high. An empty text leaves end at text and
// "12x" leaves it at the x, so both are refused.
uint64_t parseNumber(const std::string &option, const char *text, uint64_t low, uint64_t high)
{
    char *end = nullptr;
    // strtoull doesn't clear errno on success, so an old error would be taken for an overflow. The
    // returned value can't show an overflow by itself, since UINT64_MAX is a valid seed.
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value < low || value > high)
        usageError(option + " needs a whole number from " + std::to_string(low) + " to "
                   + std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

// Works from left to right, so a repeated option takes its last value, and --help or --version
// exits before later arguments or the required options are checked.
Options parseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        std::string value;
        bool hasInlineValue = false;
        const size_t equals = option.find('=');
        // Splits "--format=rich" into option "--format" and value "rich". The first '=' is the one
        // that counts, so "--output=a=b" names the file "a=b". Short options aren't split.
        if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
            hasInlineValue = true;
        }
        // Gives the inline value if there is one, else the next argument. It captures i by
        // reference and moves it on, so the loop doesn't read the value as an option.
        auto takeValue = [&]() -> std::string {
            if (hasInlineValue)
                return value;
            if (i + 1 >= argc)
                usageError(option + " needs a value");
            return argv[++i];
        };
        if (option == "--help" || option == "-h") {
            std::fputs(usageText, stdout);
            std::exit(0);
        } else if (option == "--version") {
            std::fputs(versionText, stdout);
            std::exit(0);
        } else if (option == "--samples") {
            options.settings.samples = uint32_t(parseNumber(option, takeValue().c_str(), 1, maxSamples));
            options.samplesGiven = true;
        } else if (option == "--lines") {
            options.settings.lines = parseNumber(option, takeValue().c_str(), 0, maxLines);
            options.linesGiven = true;
        } else if (option == "--seed") {
            options.settings.seed = parseNumber(option, takeValue().c_str(), 0, UINT64_MAX);
        } else if (option == "--span") {
            options.settings.span = parseNumber(option, takeValue().c_str(), 1, maxSpan);
        } else if (option == "--format") {
            const std::string format = takeValue();
            if (format != "gt" && format != "rich")
                usageError("--format is gt or rich, not \"" + format + "\"");
            options.settings.richFormat = format == "rich";
            options.formatGiven = true;
        } else if (option == "--chr-prefix" && !hasInlineValue) {
            options.settings.chrPrefix = true;
        } else if (option == "-o" || option == "--output") {
            options.outputPath = takeValue();
            if (options.outputPath.empty())
                usageError("-o needs a file name");
        } else {
            // Quotes argv[i] because option may have lost its "=value" part. "--chr-prefix=1" also
            // ends up here, as that option takes no value.
            usageError("unknown option \"" + std::string(argv[i]) + "\"");
        }
    }
    if (!options.samplesGiven || !options.linesGiven || !options.formatGiven)
        usageError("--samples, --lines and --format are required");
    return options;
}

int openOutput(const std::string &path)
{
    if (path.empty())
        return STDOUT_FILENO;
    // An existing file is emptied at once, before any line is generated.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    return fd;
}

} // namespace

int main(int argc, char **argv)
{
    // Stays outside the try block, since command line errors exit directly instead of throwing.
    const Options options = parseOptions(argc, argv);
    const std::string outputName = options.outputPath.empty() ? "standard output" : options.outputPath;
    try {
        const int fd = openOutput(options.outputPath);
        OutputBuffer out(fd, outputName);
        VcfGenerator generator(options.settings, out);
        generator.writeHeader();
        generator.writeDataLines();
        // OutputBuffer has no destructor that writes, so without this call the last partly filled
        // block would be lost.
        out.flush();
        // Closing can report a write error that the earlier writes didn't, so its result decides
        // success too. Standard output is left open.
        if (fd != STDOUT_FILENO && ::close(fd) != 0)
            throw std::runtime_error("cannot write " + outputName + ": " + std::strerror(errno));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "vcfgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
