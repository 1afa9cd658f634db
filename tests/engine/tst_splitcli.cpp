// ostrel-split as a user or a script sees it: arguments, messages, exit
// status, and runs under the limits a shell can set.

#include "splittesting.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <termios.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a finished run left behind. Both streams are kept as raw bytes, so tests can compare
// messages and file names without a decoding step in between.
struct Result
{
    // Holds -1 when the run was ended by a signal or a crash, as QProcess has no meaningful exit
    // code then. No test expects -1, so such a run fails the comparison with 0, 1 or 2.
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs ostrel-split in `directory`, behind a shell line such as "ulimit -n 64".
// childSetup runs in the child just before it starts.
Result runCli(const QStringList &arguments, const QString &directory, const QString &shellSetup = QString(),
              const std::function<void()> &childSetup = {})
{
    QProcess process;
    process.setWorkingDirectory(directory);
    // The modifier has to be set before start(), as it runs between fork and exec. With a shell
    // setup it runs before /bin/sh, and what it changes, such as a descriptor replaced with dup2,
    // passes through both execs to ostrel-split. It may call just what is allowed in a forked
    // child, which dup2 and signal are.
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    if (shellSetup.isEmpty()) {
        process.start(QStringLiteral(OSTREL_SPLIT), arguments);
    } else {
        // After sh -c SCRIPT, the next word becomes $0 and the rest "$@". The program path and its
        // arguments are therefore not parsed by the shell, and blanks, quotes and empty arguments
        // arrive as given. exec puts ostrel-split in the shell's place, so it inherits the limits
        // and closed descriptors of shellSetup, and the exit status is its own.
        process.start(QStringLiteral("/bin/sh"),
                      QStringList{"-c", shellSetup + "; exec \"$0\" \"$@\"", QStringLiteral(OSTREL_SPLIT)} + arguments);
    }
    // Two minutes in milliseconds. waitForFinished also collects both output pipes meanwhile, so a
    // run that writes much does not block on a full pipe.
    if (!process.waitForFinished(120000))
        qWarning("ostrel-split did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Whether process pid has path open.
bool holdsOpen(qint64 pid, const QString &path)
{
    // Linux shows a process's open descriptors here as symbolic links. QDir::System is needed
    // because the callers look for a FIFO, which QDir counts as a system file and leaves out
    // otherwise.
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &descriptor : descriptors.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        // The kernel gives the resolved absolute path, so path has to be absolute and spelled
        // without symbolic links to match.
        if (descriptor.symLinkTarget() == path)
            return true;
    }
    return false;
}

// What each compressed file holds, read by htslib; bgzip and zcat must read the same.
FileContents inflatedFiles(const QString &directory)
{
    // Keyed by the compressed name, with its .gz. Indexes and other files in the folder are left
    // out, so an empty result means that the folder holds no compressed file.
    FileContents texts;
    for (const QByteArray &name : readDirectory(directory).keys()) {
        if (!name.endsWith(".gz"))
            continue;
        const QString path = directory + '/' + QFile::decodeName(name);
        const QByteArray text = readBgzfFile(QFile::encodeName(path));
        // A BGZF file is a row of gzip members, so bgzip and an ordinary gzip reader must both get
        // through to its end. On a mismatch, a sentence without a line end takes the place of the
        // text. A caller that compares with the plain text or counts lines then fails, and the
        // sentence can show up in the failure output.
        if (programOutput(BGZIP, {"-dc", path}) != text || programOutput("zcat", {path}) != text)
            texts.insert(name, "bgzip -d or zcat read something else");
        else
            texts.insert(name, text);
    }
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named X_data first fills the table whose
// rows X is then run on, one by one. The class has no fields, and each test makes its own
// temporary folder, so tests and rows do not depend on one another or on their order. A new test
// has to be declared here, with its _data slot if it has a table.
class TestSplitCli : public QObject
{
    Q_OBJECT

private slots:
    void reportsOutcome_data();
    void reportsOutcome();
    void printsHelp();
    void readsStandardInput_data();
    void readsStandardInput();
    void refusesAsReadmeShows_data();
    void refusesAsReadmeShows();
    void writesSameFilesUnderLowOpenFileLimit_data();
    void writesSameFilesUnderLowOpenFileLimit();
    void reportsWriteErrorUnderFileSizeLimit();
    void stopsOnSignal_data();
    void stopsOnSignal();
    void keepsMessagesOutOfFilesWithClosedStdio_data();
    void keepsMessagesOutOfFilesWithClosedStdio();
    void finishesWhenMessagesCannotBeWritten();
    void stopsWhileInputStalls_data();
    void stopsWhileInputStalls();
    void takesPathsAsBytes_data();
    void takesPathsAsBytes();
    void refusesPipeThatNeedsSeveralPasses();
    void drawsProgressOnTerminal_data();
    void drawsProgressOnTerminal();
};

void TestSplitCli::reportsOutcome_data()
{
    // The values streamed into a row have to follow the order and exact types of these columns,
    // hence the explicit QByteArray and QStringList in the rows. err is the whole of stderr.
    // filesIn is the folder printed on stdout, relative to the working folder, and empty when no
    // folder may appear. files lists all names expected in it.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QString>("filesIn");
    QTest::addColumn<QByteArrayList>("files");

    // Compared byte for byte with what the program prints. printsHelp holds the same line without
    // its line end, so a change to the options has to be made in both places.
    const QByteArray usage =
        "Usage: ostrel-split [-o DIR] [-O v|z|z0..z9|b|b0..b9|u] [--index tbi|csi | -W[=tbi|csi] | --no-index] "
        "[-s [^]LIST | -S FILE | -G FILE] [--force-samples] [-k LIST] [--alt-only] [-a] [-A] [--update-info] [--fill-tags LIST] [--summary] [--stats] [-i EXPR | -e EXPR] [-r REGIONS] [-R FILE] "
        "[--regions-overlap 0|1|2] [-t [^]TARGETS] [-T [^]FILE] [--targets-overlap 0|1|2] [-@ N] [-q] [--json] [--plan] "
        "FILE...\n";
    const QByteArray done = "Processing 2 samples\nDone\n";
    // These lists are compared with the keys of readDirectory, order included, so names have to be
    // listed in that sorted order: A.vcf.gz, A.vcf.gz.tbi, B.vcf.gz, B.vcf.gz.tbi.
    const QByteArrayList plain{"A.vcf", "B.vcf"};
    const QByteArrayList compressed{"A.vcf.gz", "B.vcf.gz"};
    const QByteArrayList tbi{"A.vcf.gz", "A.vcf.gz.tbi", "B.vcf.gz", "B.vcf.gz.tbi"};
    const QByteArrayList csi{"A.vcf.gz", "A.vcf.gz.csi", "B.vcf.gz", "B.vcf.gz.csi"};
    // A refusal: its reason on one line, then the usage line.
    const auto refused = [&usage](const QByteArray &reason) { return "ostrel-split: " + reason + '\n' + usage; };
    const QByteArrayList none;
    // The status tells the kinds of outcome apart: 2 for a refused command line, together with the
    // usage line; 1 for a run that failed on its input, its samples or its output folder, without
    // the usage line; 0 for a finished run, even one that could not index. An unreadable regions
    // or samples file counts as a refused command line.
    QTest::newRow("no arguments") << QStringList() << 2 << refused("no input file") << QString() << none;
    QTest::newRow("unknown option") << QStringList{"-x", "in.vcf"} << 2 << refused("unknown option -x") << QString()
                                    << none;
    QTest::newRow("unknown option near a known one")
        << QStringList{"--sample", "A", "in.vcf"} << 2
        << refused("unknown option --sample (did you mean --samples?)") << QString() << none;
    // Only the name before the = is looked up and quoted, so the value 20 does not appear in the
    // message.
    QTest::newRow("two letters swapped") << QStringList{"--regoins=20", "in.vcf"} << 2
                                         << refused("unknown option --regoins (did you mean --regions?)")
                                         << QString() << none;
    QTest::newRow("one dash for two") << QStringList{"-alt-only", "in.vcf"} << 2
                                      << refused("unknown option -alt-only (did you mean --alt-only?)") << QString()
                                      << none;
    QTest::newRow("nothing near") << QStringList{"--jobs", "2", "in.vcf"} << 2
                                  << refused("unknown option --jobs") << QString() << none;
    QTest::newRow("two files without -o") << QStringList{"in.vcf", "one.vcf"} << 2
                                          << refused("several input files need -o DIR") << QString() << none;
    // One argument that is empty, as from an unset shell variable in quotes. It is told apart from
    // no argument at all, two rows of this table with different messages.
    QTest::newRow("empty file name") << QStringList{""} << 2 << refused("empty input file name") << QString()
                                     << none;
    QTest::newRow("-o without directory") << QStringList{"in.vcf", "-o"} << 2 << refused("-o needs a value")
                                          << QString() << none;
    // An empty value is treated like a missing one, as with --index= further down.
    QTest::newRow("-o empty") << QStringList{"-o", "", "in.vcf"} << 2 << refused("-o needs a value") << QString()
                              << none;
    QTest::newRow("-O without format") << QStringList{"in.vcf", "-O"} << 2 << refused("-O needs a value")
                                       << QString() << none;
    // The refused value follows as it was given, in both spellings: -O z12 and the attached -Oz10
    // are quoted as z12 and z10. The level is a single digit, so b10 and z10 are out of range, and
    // u and v take no level.
    const QByteArray formats = "-O takes v, z, z0 to z9, b, b0 to b9 or u, not ";
    QTest::newRow("-O x") << QStringList{"-O", "x", "in.vcf"} << 2 << refused(formats + "x") << QString() << none;
    QTest::newRow("-O b10") << QStringList{"-O", "b10", "in.vcf"} << 2 << refused(formats + "b10") << QString()
                            << none;
    QTest::newRow("-O u1") << QStringList{"-O", "u1", "in.vcf"} << 2 << refused(formats + "u1") << QString() << none;
    QTest::newRow("-Oz10") << QStringList{"-Oz10", "in.vcf"} << 2 << refused(formats + "z10") << QString() << none;
    QTest::newRow("-O z12") << QStringList{"-O", "z12", "in.vcf"} << 2 << refused(formats + "z12") << QString()
                            << none;
    QTest::newRow("-O 5") << QStringList{"-O", "5", "in.vcf"} << 2 << refused(formats + "5") << QString() << none;
    QTest::newRow("-O v1") << QStringList{"-O", "v1", "in.vcf"} << 2 << refused(formats + "v1") << QString() << none;
    const QByteArray expressions = " takes part of bcftools' expressions (see --help), not ";
    // What bcftools' language has beyond the subset, each named in the refusal.
    const struct
    {
        const char *expression;
        // What the refusal quotes. Often this is the whole expression, but where just one part is
        // outside the subset it is that part, as %FILTER in "INFO/DP>10 & %FILTER". For an
        // expression that stops too early it is a description, not a quotation.
        const char *named;
    } outside[] = {
        {"SUM(FMT/DP)>10", "SUM(FMT/DP)>10"},
        {"binom(FMT/AD)<0.01", "binom(FMT/AD)<0.01"},
        {"QUAL*2>10", "QUAL*2>10"},
        {"INFO/SRC~\"x\"", "INFO/SRC~\"x\""},
        {"GT~\"0/1\"", "GT~\"0/1\""},
        {"ID=@ids.txt", "ID=@ids.txt"},
        {"ILEN>2", "ILEN>2"},
        {"MAF<0.1", "MAF<0.1"},
        {"POS>100", "POS>100"},
        {"N_MISSING>0", "N_MISSING>0"},
        {"INFO/DP>10 & %FILTER", "%FILTER"},
        {"FMT/AD[0,1:1]>5", "FMT/AD[0,1:1]>5"},
        {"FMT/AD[1]>5", "FMT/AD[1]>5"},
        {"INFO/AC[0:1]>2", "INFO/AC[0:1]>2"},
        {"FMT/GT[0:0]=\"het\"", "FMT/GT[0:0]=\"het\""},
        {"TYPE=\"complex\"", "TYPE=\"complex\""},
        {"TYPE>1", "TYPE>1"},
        {"!(GT=\"alt\")", "! before a GT or FMT/TAG test"},
        {"QUAL>1 && !(FMT/GQ>20)", "! before a GT or FMT/TAG test"},
        {"GT=\"xyz\"", "GT=\"xyz\""},
        {"ID~\"[\"", "ID~\"[\""},
        {"(QUAL>1", "the end of the expression"},
        {"QUAL>1 ||", "the end of the expression"},
    };
    // Two rows for each expression: the short spelling of one option and the long spelling of the
    // other, as both take the same language. The message starts with the option as typed, so
    // "--exclude MAF<0.1" is refused with "--exclude takes part of bcftools' expressions (see
    // --help), not MAF<0.1".
    for (const auto &each : outside) {
        for (const char *option : {"-i", "--exclude"}) {
            // addRow takes a printf format. The expression goes in as an argument, because inside
            // the format the % of %FILTER would be read as a conversion.
            QTest::addRow("%s %s", option, each.expression)
                << QStringList{option, each.expression, "in.vcf"} << 2
                << refused(option + expressions + each.named) << QString() << none;
        }
    }
    QTest::newRow("-i and -e") << QStringList{"-i", "QUAL>1", "-e", "QUAL>2", "in.vcf"} << 2
                               << refused("-i and -e exclude each other") << QString() << none;
    QTest::newRow("--output-type c") << QStringList{"--output-type", "c", "in.vcf"} << 2
                                     << refused("--output-type takes v, z, z0 to z9, b, b0 to b9 or u, not c")
                                     << QString() << none;
    // None of these files exists in the test's folder, so the name alone decides. The last two
    // show that the ending is recognised in capitals too. The row "out.vcf.d" below is the
    // counterpart: that name ends differently and is accepted as a folder.
    for (const QString file : {"out.vcf", "out.vcf.gz", "out.bcf", "x.gz", "OUT.VCF.GZ", "Out.Bcf"}) {
        QTest::newRow(qPrintable("-o " + file)) << QStringList{"-o", file, "in.vcf"} << 2
                                                << refused("-o names a folder, not a file: " + file.toUtf8())
                                                << QString() << none;
    }
    QTest::newRow("--output out.vcf.gz") << QStringList{"--output", "out.vcf.gz", "in.vcf"} << 2
                                         << refused("--output names a folder, not a file: out.vcf.gz") << QString()
                                         << none;
    QTest::newRow("--index bai") << QStringList{"--index", "bai", "in.vcf"} << 2
                                 << refused("--index takes tbi or csi, not bai") << QString() << none;
    QTest::newRow("--index=bai") << QStringList{"--index=bai", "in.vcf"} << 2
                                 << refused("--index takes tbi or csi, not bai") << QString() << none;
    QTest::newRow("--index without kind") << QStringList{"in.vcf", "--index"} << 2
                                          << refused("--index needs a value") << QString() << none;
    QTest::newRow("--index= empty") << QStringList{"--index=", "in.vcf"} << 2 << refused("--index needs a value")
                                    << QString() << none;
    // The message names the two options in the order they were given, which this row and the next
    // check from both sides.
    QTest::newRow("--index and --no-index") << QStringList{"--index", "csi", "--no-index", "in.vcf"} << 2
                                            << refused("--index and --no-index exclude each other") << QString()
                                            << none;
    QTest::newRow("--no-index and --index") << QStringList{"--no-index", "--index=tbi", "in.vcf"} << 2
                                            << refused("--no-index and --index exclude each other") << QString()
                                            << none;
    QTest::newRow("value for a switch") << QStringList{"--alt-only=yes", "in.vcf"} << 2
                                        << refused("--alt-only takes no value") << QString() << none;
    QTest::newRow("-r without regions") << QStringList{"in.vcf", "-r"} << 2 << refused("-r needs a value")
                                        << QString() << none;
    // The first region of the list is well formed, and the message quotes just the second one, not
    // the whole list.
    QTest::newRow("malformed region") << QStringList{"-r", "20:5-9,20:9-5", "in.vcf"} << 2
                                      << refused("malformed region 20:9-5: FROM is greater than TO") << QString() << none;
    QTest::newRow("malformed region after =") << QStringList{"--regions=20:0", "in.vcf"} << 2
                                              << refused("malformed region 20:0: positions start at 1") << QString() << none;
    // reportsOutcome writes bad.tsv with a comment line, a good line of three fields and the lone
    // field 20. The message quotes that last line, so the two before it were accepted.
    QTest::newRow("malformed line of a regions file") << QStringList{"-R", "bad.tsv", "in.vcf"} << 2
                                                      << refused("malformed region 20: not two or three tab-separated fields (CHR, POS or CHR, FROM, TO)") << QString() << none;
    QTest::newRow("missing regions file")
        << QStringList{"--regions-file", "missing.tsv", "in.vcf"} << 2
        << refused("unable to read missing.tsv: No such file or directory") << QString() << none;
    QTest::newRow("-s and -S") << QStringList{"-s", "A", "-S", "bad.tsv", "in.vcf"} << 2
                               << refused("-s and -S exclude each other") << QString() << none;
    QTest::newRow("--samples-file and --samples") << QStringList{"--samples-file=samples.tsv", "--samples=A", "in.vcf"}
                                                  << 2 << refused("--samples-file and --samples exclude each other")
                                                  << QString() << none;
    QTest::newRow("-s twice") << QStringList{"-s", "A", "-s", "B", "in.vcf"} << 2 << refused("-s given twice")
                              << QString() << none;
    // When the second spelling differs from the first, the message gives both, so that a user can
    // find the pair in a long command. Compare the row before, where -s is repeated as it is.
    QTest::newRow("-s and --samples") << QStringList{"-s", "A", "--samples", "B", "in.vcf"} << 2
                                      << refused("-s given twice, the second time as --samples") << QString() << none;
    QTest::newRow("--groups-file and -G") << QStringList{"--groups-file=samples.tsv", "-G", "samples.tsv", "in.vcf"}
                                          << 2 << refused("--groups-file given twice, the second time as -G")
                                          << QString() << none;
    QTest::newRow("-k and --keep-tags") << QStringList{"-k", "FMT/GT", "--keep-tags", "FMT/AD", "in.vcf"} << 2
                                        << refused("-k given twice, the second time as --keep-tags") << QString()
                                        << none;
    const QByteArray threads = "takes a number of threads from 1 to 1024, not ";
    // A lenient parser such as strtol would read 4 from this value and the next three: it skips
    // leading blanks, takes a sign, and stops at the first character that is no digit. The program
    // has to refuse them and quote the value with its blanks.
    QTest::newRow("-@ with a blank before") << QStringList{"-@", " 4", "in.vcf"} << 2 << refused("-@ " + threads + " 4")
                                            << QString() << none;
    QTest::newRow("--threads with a blank after") << QStringList{"--threads=4 ", "in.vcf"} << 2
                                                  << refused("--threads " + threads + "4 ") << QString() << none;
    QTest::newRow("-@ with a letter after") << QStringList{"-@4x", "in.vcf"} << 2 << refused("-@ " + threads + "4x")
                                            << QString() << none;
    QTest::newRow("-@ with a sign") << QStringList{"-@", "+4", "in.vcf"} << 2 << refused("-@ " + threads + "+4")
                                    << QString() << none;
    QTest::newRow("-@ 4") << QStringList{"-@", "4", "in.vcf"} << 0 << done << "in.vcf_samples" << plain;
    QTest::newRow("missing samples file")
        << QStringList{"--samples-file", "missing.tsv", "in.vcf"} << 2
        << refused("unable to read missing.tsv: No such file or directory") << QString() << none;
    // Standard input and other descriptors have no folder of their own for
    // the files: never one inside /dev or /proc.
    QTest::newRow("- without -o") << QStringList{"-"} << 2 << refused("reading standard input needs -o DIR")
                                  << QString() << none;
    QTest::newRow("/dev/stdin without -o") << QStringList{"/dev/stdin"} << 2
                                           << refused("reading standard input needs -o DIR") << QString() << none;
    QTest::newRow("/proc/self/fd/0 without -o") << QStringList{"-q", "/proc/self/fd/0"} << 2
                                                << refused("reading standard input needs -o DIR") << QString()
                                                << none;
    // Standard input is read once, under whichever of its names.
    QTest::newRow("- twice") << QStringList{"-o", "out", "-", "-"} << 2 << refused("standard input given twice")
                             << QString() << none;
    // Two refusals apply here, the repeated input and the missing -o. The repeated input is the
    // one reported.
    QTest::newRow("- twice without -o") << QStringList{"-", "-"} << 2 << refused("standard input given twice")
                                        << QString() << none;
    QTest::newRow("- and /dev/stdin after a file")
        << QStringList{"-o", "out", "in.vcf", "-", "/dev/stdin"} << 2 << refused("standard input given twice")
        << QString() << none;
    // Two spellings of standard input count as the same input, so the comparison cannot be one of
    // the texts alone.
    QTest::newRow("/proc/self/fd/0 and -") << QStringList{"-q", "-o", "out", "/proc/self/fd/0", "-"} << 2
                                           << refused("standard input given twice") << QString() << none;
    QTest::newRow("/dev/fd/9 without -o") << QStringList{"/dev/fd/9"} << 2
                                          << refused("reading /dev/fd/9 needs -o DIR") << QString() << none;
    QTest::newRow("/dev/null without -o") << QStringList{"/dev/null"} << 2
                                          << refused("reading /dev/null needs -o DIR") << QString() << none;
    // reportsOutcome makes devices a symbolic link to /dev. The refusal depends on where the link
    // leads, while the message keeps the name as the user gave it.
    QTest::newRow("a link to /dev without -o") << QStringList{"devices/zero"} << 2
                                               << refused("reading devices/zero needs -o DIR") << QString() << none;
    // The data lines of in.vcf are on contig 20, so this region keeps all of them. reportsOutcome
    // relies on that when it compares the files with those of a run without regions.
    QTest::newRow("long options with =") << QStringList{"--regions=20", "--index=csi", "-Oz", "in.vcf"} << 0 << done
                                         << "in.vcf_samples" << csi;
    QTest::newRow("--samples=^A") << QStringList{"--samples=^A", "in.vcf"} << 0
                                  << QByteArray("Processing 1 samples\nDone\n") << "in.vcf_samples"
                                  << QByteArrayList{"B.vcf"};
    // The names can be checked only against the header, so this is a failed run with status 1, not
    // a refusal. It ends before the "Processing" line, and no folder is made.
    QTest::newRow("sample not found") << QStringList{"-s", "A,Z", "in.vcf"} << 1
                                      << QByteArray("Sample not found: Z\n") << QString() << QByteArrayList();
    // HG0096 lacks one 0 of HG00096. HG00097 is one changed digit further away and is still named,
    // while NA12878, the third sample of cohort.vcf, is not.
    QTest::newRow("sample not found, nearest named")
        << QStringList{"-s", "HG0096", "cohort.vcf"} << 1
        << QByteArray("Sample not found: HG0096 (nearest: HG00096, HG00097)\n") << QString() << QByteArrayList();
    QTest::newRow("sample not found, named in another case") << QStringList{"-s", "a", "in.vcf"} << 1
                                                             << QByteArray("Sample not found: a (nearest: A)\n")
                                                             << QString() << QByteArrayList();
    // With quotes around it, the leading blank can be seen. The row also shows that -q does not
    // silence the reason for a failure.
    QTest::newRow("sample not found, spaces shown") << QStringList{"-q", "-s", " HG00096", "cohort.vcf"} << 1
                                                    << QByteArray("Sample not found: \" HG00096\" "
                                                                  "(nearest: HG00096, HG00097)\n")
                                                    << QString() << QByteArrayList();
    // typo.tsv holds "NA12878 " with a blank before its tab. Fields are split at tabs, so the
    // blank belongs to the name and is not trimmed.
    QTest::newRow("sample not found in a samples file") << QStringList{"-S", "typo.tsv", "cohort.vcf"} << 1
                                                        << QByteArray("Sample not found: \"NA12878 \" (nearest: NA12878)\n")
                                                        << QString() << QByteArrayList();
    // The ^ applies to the whole list, not just to the name it stands before: B and A are both
    // excluded, which leaves no sample of in.vcf.
    QTest::newRow("no sample chosen") << QStringList{"-q", "-s", "^B,A", "in.vcf"} << 1
                                      << QByteArray("No samples chosen\n") << QString() << QByteArrayList();
    QTest::newRow("one sample chosen") << QStringList{"--samples", "^A", "in.vcf"} << 0
                                       << QByteArray("Processing 1 samples\nDone\n") << "in.vcf_samples"
                                       << QByteArrayList{"B.vcf"};
    // samples.tsv maps B to bee, so the second field gives the file's name without its ending. A
    // is not listed and gets no file.
    QTest::newRow("samples file naming a file") << QStringList{"-S", "samples.tsv", "in.vcf"} << 0
                                                << QByteArray("Processing 1 samples\nDone\n") << "in.vcf_samples"
                                                << QByteArrayList{"bee.vcf"};
    // The samples counted once each, however many files hold them.
    QTest::newRow("three samples in two groups") << QStringList{"-G", "groups.tsv", "cohort.vcf"} << 0
                                                 << QByteArray("Processing 3 samples in 2 files\nDone\n")
                                                 << "cohort.vcf_samples" << QByteArrayList{"child.vcf", "family.vcf"};
    // shared.tsv puts NA12878 into the groups one and two. The singular "1 sample" belongs to the
    // message for groups; the one without groups says "1 samples", and both are compared as they
    // stand.
    QTest::newRow("one sample in two groups") << QStringList{"-G", "shared.tsv", "cohort.vcf"} << 0
                                              << QByteArray("Processing 1 sample in 2 files\nDone\n")
                                              << "cohort.vcf_samples" << QByteArrayList{"one.vcf", "two.vcf"};
    // A region on a contig that the input lacks is no error: the run notes it, names the contigs
    // there are, and still makes both files with status 0.
    QTest::newRow("region of an absent contig")
        << QStringList{"--regions", "7", "in.vcf"} << 0
        << QByteArray("Processing 2 samples\nNote: no contig 7 in the input (it has 20)\nDone\n") << "in.vcf_samples"
        << plain;
    QTest::newRow("split") << QStringList{"in.vcf"} << 0 << done << "in.vcf_samples" << plain;
    QTest::newRow("quiet split") << QStringList{"-q", "in.vcf"} << 0 << QByteArray() << "in.vcf_samples" << plain;
    QTest::newRow("missing input") << QStringList{"missing.vcf"} << 1
                                   << QByteArray("Unable to open file\n  missing.vcf: No such file or directory\n")
                                   << QString() << QByteArrayList();
    QTest::newRow("input is a directory") << QStringList{"existing"} << 1
                                          << QByteArray("Unable to open file\n  existing: Is a directory\n")
                                          << QString() << QByteArrayList();
    QTest::newRow("quiet failure") << QStringList{"-q", "one.vcf"} << 1
                                   << QByteArray("Multi-sample VCF not found\n"
                                                 "  one.vcf: the column line names 1 sample(s), not two or more\n")
                                   << QString() << QByteArrayList();
    QTest::newRow("/dev/null with -o") << QStringList{"-o", "out", "/dev/null"} << 1
                                       << QByteArray("Multi-sample VCF not found\n"
                                                     "  /dev/null: This is not a VCF file: no line starts with #CHROM\n")
                                       << QString() << none;
    QTest::newRow("-o new directory") << QStringList{"-o", "out", "in.vcf"} << 0 << done << "out" << plain;
    QTest::newRow("--output and --output-type, bcftools' names")
        << QStringList{"--output", "out", "--output-type", "z", "--no-index", "in.vcf"} << 0 << done << "out"
        << compressed;
    QTest::newRow("--output= and --output-type=")
        << QStringList{"--output=out", "--output-type=v", "in.vcf"} << 0 << done << "out" << plain;
    QTest::newRow("-o a folder named like a file's name") << QStringList{"-o", "out.vcf.d", "in.vcf"} << 0 << done
                                                          << "out.vcf.d" << plain;
    QTest::newRow("-o existing empty directory") << QStringList{"-o", "existing", "in.vcf"} << 0 << done
                                                 << "existing" << plain;
    // The "Processing" line comes first, because the output folder is made only after the header
    // has been read. The file already in full has to stay, and the folder may not be used.
    QTest::newRow("-o directory that is not empty")
        << QStringList{"-o", "full", "in.vcf"} << 1
        << QByteArray("Processing 2 samples\nUnable to create directory\n  full: Directory not empty\n") << QString()
        << QByteArrayList();
    QTest::newRow("-o a file") << QStringList{"-q", "-o", "samples.tsv", "in.vcf"} << 1
                               << QByteArray("Unable to create directory\n  samples.tsv: Not a directory\n") << QString()
                               << QByteArrayList();
    // Just the last part of the path is created. A missing parent folder is an error and is not
    // made along the way.
    QTest::newRow("-o below a missing folder")
        << QStringList{"-q", "-o", "missing/out", "in.vcf"} << 1
        << QByteArray("Unable to create directory\n  missing/out: No such file or directory\n") << QString()
        << QByteArrayList();
    // reportsOutcome makes taken.vcf_samples and the same name with 2 to 10 after it, which are
    // the ten names that a run without -o tries.
    QTest::newRow("all ten names taken") << QStringList{"taken.vcf"} << 1
                                         << QByteArray("Processing 2 samples\nUnable to create directory\n"
                                                       "  taken.vcf_samples to taken.vcf_samples10: all 10 exist already\n"
                                                       "  choose a folder with -o DIR\n")
                                         << QString() << QByteArrayList();
    QTest::newRow("file after --") << QStringList{"-q", "--", "-dash.vcf"} << 0 << QByteArray() << "-dash.vcf_samples"
                                   << plain;
    QTest::newRow("-O v") << QStringList{"-O", "v", "in.vcf"} << 0 << done << "in.vcf_samples" << plain;
    QTest::newRow("-O z") << QStringList{"-O", "z", "in.vcf"} << 0 << done << "in.vcf_samples" << tbi;
    QTest::newRow("-Oz0") << QStringList{"-Oz0", "in.vcf"} << 0 << done << "in.vcf_samples" << tbi;
    QTest::newRow("-O z9 --index csi") << QStringList{"-O", "z9", "--index", "csi", "in.vcf"} << 0 << done
                                       << "in.vcf_samples" << csi;
    // A repeated --index is allowed and the last one counts, unlike -s, -G or -k, which are
    // refused when given twice.
    QTest::newRow("--index tbi after --index csi") << QStringList{"--index", "csi", "-Oz", "--index", "tbi", "in.vcf"}
                                                   << 0 << done << "in.vcf_samples" << tbi;
    QTest::newRow("-Oz --no-index") << QStringList{"-Oz", "--no-index", "in.vcf"} << 0 << done << "in.vcf_samples"
                                    << compressed;
    // Plain output has no index, so asking for one changes nothing here: no message and no extra
    // file.
    QTest::newRow("--index on plain input: plain output") << QStringList{"--index", "csi", "in.vcf"} << 0 << done
                                                          << "in.vcf_samples" << plain;
    // A missing index does not fail the run: the compressed files are kept and the status is 0.
    // The message is printed in spite of -q, as the user would otherwise miss that the indexes are
    // not there.
    QTest::newRow("quiet, not indexed") << QStringList{"-q", "-Oz", "unsorted.vcf"} << 0
                                        << QByteArray("Not indexed: positions not sorted at 20:10\n"
                                                      "To index, sort the input first: "
                                                      "bcftools sort -Oz -o sorted.vcf.gz unsorted.vcf\n")
                                        << "unsorted.vcf_samples" << compressed;
    // The command is meant to be pasted into a shell. Inside single quotes a quote cannot be
    // escaped, so the name closes them, adds \' and opens them again: 'it'\''s unsorted.vcf'.
    QTest::newRow("not indexed, a name the shell must have quoted")
        << QStringList{"-Oz", "-o", "out", "it's unsorted.vcf"} << 0
        << QByteArray("Processing 2 samples\nNot indexed: positions not sorted at 20:10\n"
                      "To index, sort the input first: "
                      "bcftools sort -Oz -o sorted.vcf.gz 'it'\\''s unsorted.vcf'\nDone\n")
        << "out" << compressed;
    // Sorting would not help: no command is offered.
    QTest::newRow("not indexed, POS not a number") << QStringList{"-q", "-Oz", "badpos.vcf"} << 0
                                                   << QByteArray("Not indexed: POS not a number at 20:x\n")
                                                   << "badpos.vcf_samples" << compressed;
}

void TestSplitCli::reportsOutcome()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    QFETCH(QString, filesIn);
    QFETCH(QByteArrayList, files);

    QTemporaryDir dir;
    // Each row finds all of these inputs, whichever it uses, so the listing taken below is the
    // same for all rows.
    writeFile(dir.filePath("in.vcf"), makeVcf({"A", "B"}, 3));
    writeFile(dir.filePath("-dash.vcf"), makeVcf({"A", "B"}, 3));
    QByteArray unsorted = makeVcf({"A", "B"}, 3);
    // Moves the data line at 20:30 back to 20:10, behind a line that comes before it. This relies
    // on the positions that makeVcf writes.
    unsorted.replace("\n20\t30\t", "\n20\t10\t");
    writeFile(dir.filePath("unsorted.vcf"), unsorted);
    writeFile(dir.filePath("it's unsorted.vcf"), unsorted);
    QByteArray badPos = makeVcf({"A", "B"}, 3);
    badPos.replace("\n20\t30\t", "\n20\tx\t");
    writeFile(dir.filePath("badpos.vcf"), badPos);
    writeFile(dir.filePath("cohort.vcf"), makeVcf({"NA12878", "HG00096", "HG00097"}, 3));
    writeFile(dir.filePath("typo.tsv"), "NA12878 \t-\n");
    QVERIFY(QDir(dir.path()).mkdir("full"));
    writeFile(dir.filePath("full/mine.txt"), "mine");
    writeFile(dir.filePath("one.vcf"), makeVcf({"A"}, 3));
    writeFile(dir.filePath("samples.tsv"), "B\tbee\n");
    // NA12878 is in both groups and the other two in family alone. That makes four memberships of
    // three samples, so the expected "3 samples in 2 files" tells apart a count of samples and a
    // count of memberships.
    writeFile(dir.filePath("groups.tsv"), "NA12878\t-\tchild,family\nHG00096\t-\tfamily\nHG00097\t-\tfamily\n");
    writeFile(dir.filePath("shared.tsv"), "NA12878\t-\tone,two\n");
    writeFile(dir.filePath("bad.tsv"), "# CHR FROM TO\n20\t1\t5\n20\n");
    QVERIFY(QDir(dir.path()).mkdir("existing"));
    QVERIFY(QFile::link("/dev", dir.filePath("devices")));
    writeFile(dir.filePath("taken.vcf"), makeVcf({"A", "B"}, 3));
    // The empty suffix stands for the first name tried; the numbering goes on with 2, not 1.
    for (const QString suffix : {"", "2", "3", "4", "5", "6", "7", "8", "9", "10"})
        QVERIFY(QDir(dir.path()).mkdir("taken.vcf_samples" + suffix));
    // Taken after the inputs are written and before the run. At the end the folder may hold these
    // names and the expected ones, nothing else, so a half-made folder or a temporary file left
    // behind fails the row.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const Result result = runCli(arguments, dir.path());

    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.err, err);
    // The folder, for scripts: dir=$(ostrel-split -q FILE).
    QCOMPARE(result.out, filesIn.isEmpty() ? QByteArray() : filesIn.toUtf8() + '\n');
    QStringList after = before;
    if (!filesIn.isEmpty()) {
        // The folder may have been there before the run, as in the row that writes into existing.
        // It is not to be counted twice then.
        if (!after.contains(filesIn))
            after.append(filesIn);
        QCOMPARE(readDirectory(dir.filePath(filesIn)).keys(), files);
        const FileContents texts = inflatedFiles(dir.filePath(filesIn));
        if (!texts.isEmpty()) {
            // The same input is written once more as plain text, to compare the compressed files
            // with. This needs the input file to be the last argument of the rows with compressed
            // output. Their other options are not repeated, so such a row may not use one that
            // changes the text.
            QCOMPARE(runCli({"-q", "-Ov", "-o", "plain", arguments.last()}, dir.path()).exitCode, 0);
            const FileContents plain = readDirectory(dir.filePath("plain"));
            QCOMPARE(texts.keys(), QByteArrayList({"A.vcf.gz", "B.vcf.gz"}));
            // chopped(3) takes ".gz" off, so that A.vcf.gz is compared with A.vcf of the plain
            // run.
            for (auto it = texts.cbegin(); it != texts.cend(); ++it)
                QCOMPARE(it.value(), plain.value(it.key().chopped(3)));
            after.append("plain");
        }
    }
    // QDir sorts without regard to case by default, and sort() with it. The two orders agree
    // because the names in this folder have no capitals.
    after.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), after);
}

void TestSplitCli::printsHelp()
{
    QTemporaryDir dir;
    const Result result = runCli({"--help"}, dir.path());

    // Help that was asked for goes to stdout with status 0, so it can be piped. The usage line
    // after a refusal goes to stderr with status 2.
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());
    const QByteArrayList lines = result.out.split('\n');
    QCOMPARE(lines.first(),
             "Usage: ostrel-split [-o DIR] [-O v|z|z0..z9|b|b0..b9|u] [--index tbi|csi | -W[=tbi|csi] | --no-index] "
             "[-s [^]LIST | -S FILE | -G FILE] [--force-samples] [-k LIST] [--alt-only] [-a] [-A] [--update-info] [--fill-tags LIST] [--summary] [--stats] [-i EXPR | -e EXPR] [-r REGIONS] [-R FILE] "
             "[--regions-overlap 0|1|2] [-t [^]TARGETS] [-T [^]FILE] [--targets-overlap 0|1|2] [-@ N] [-q] [--json] "
             "[--plan] FILE...");
    // The blank at the end of each entry is part of the check: the option's name has to end there,
    // and its line has to go on with a description or value.
    for (const QByteArray option : {"  -o, --output DIR ", "  -O, --output-type ", "  --index tbi|csi ", "  --no-index ",
                                     "  -s, --samples ", "  -S, --samples-file ", "  -G, --groups-file ",
                                     "  -k, --keep-tags ", "  --alt-only ",
                                     "  -r, --regions ", "  -R, --regions-file ", "  -q "}) {
        const auto described = [&](const QByteArray &line) { return line.startsWith(option); };
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), described), option.constData());
    }
    // A sample's file keeps the cohort's INFO, which a reader might take for the sample's own.
    QVERIFY(result.out.simplified().contains("INFO (AC, AN, AF ...) is copied from the cohort as it stands"));
    // Quotes as they are typed in an expression, not escaped.
    QVERIFY(result.out.simplified().contains("QUAL = != \".\""));
    // Searches for a backslash followed by a quote, which would be there if the text had been
    // escaped once too often.
    QVERIFY2(!result.out.contains("\\\""), result.out.constData());
}

void TestSplitCli::readsStandardInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fromPipe");
    QTest::addColumn<QStringList>("options");
    // Of the input's end: its last LF and sample field are lost.
    QTest::addColumn<bool>("cut");

    const QStringList none;
    QTest::newRow("- from a pipe") << "-" << true << none << false;
    QTest::newRow("/dev/stdin from a pipe") << "/dev/stdin" << true << none << false;
    QTest::newRow("/proc/self/fd/0 from a pipe") << "/proc/self/fd/0" << true << none << false;
    // Without a pipe, the file itself becomes standard input, as with a shell's "<".
    QTest::newRow("- from a file") << "-" << false << none << false;
    QTest::newRow("- from a pipe whose writer died") << "-" << true << none << true;
    QTest::newRow("- from a cut file") << "-" << false << none << true;
    // The region keeps lines near the start, while the cut is at the end of 6000 lines. The damage
    // has to be reported even though the broken line would not have been written.
    QTest::newRow("a pipe whose writer died, the cut line outside the regions")
        << "-" << true << QStringList{"-r", "20:1-100"} << true;
}

// `... | ostrel-split -o DIR -` writes what a run on the file writes; an
// input cut inside its last line fails and leaves nothing.
void TestSplitCli::readsStandardInput()
{
    QFETCH(QString, name);
    QFETCH(bool, fromPipe);
    QFETCH(QStringList, options);
    QFETCH(bool, cut);

    QTemporaryDir dir;
    const QByteArray whole = makeVcf({"A", "B", "C"}, 6000);
    const QByteArray input = cut ? whole.chopped(8) : whole;
    writeFile(dir.filePath("in.vcf"), input);
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // Has to come before start(), which sets up the child's standard input.
    if (!fromPipe)
        process.setStandardInputFile(dir.filePath("in.vcf"));
    process.start(QStringLiteral(OSTREL_SPLIT), options + QStringList{"-o", "piped", name});
    if (fromPipe) {
        process.write(input);
        // Gives the program its end of input. With the channel left open, it would wait for more
        // until the timeout.
        process.closeWriteChannel();
    }
    QVERIFY(process.waitForFinished(60000));

    // The row with a region expects this text as well, so the 5000 counts lines read, not lines
    // kept.
    const QByteArray counted = "Processing 3 samples\nFinished with 5000 lines for 3 samples\n";
    if (cut) {
        const QByteArray reason = "the input ends inside a line (the file is truncated)\n";
        // The message names /dev/stdin although these rows pass "-". The reason is printed twice,
        // first after "Read error" and then with the file it belongs to.
        QCOMPARE(process.readAllStandardError(), counted + "Read error: " + reason + "  /dev/stdin: " + reason);
        QCOMPARE(process.exitCode(), 1);
        // The folder was in use when the error came up, so the run has to remove it together with
        // the files already begun.
        QVERIFY(!QFile::exists(dir.filePath("piped")));
        return;
    }
    QCOMPARE(process.readAllStandardError(), counted + "Done\n");
    QCOMPARE(process.readAllStandardOutput(), QByteArray("piped\n"));
    QCOMPARE(process.exitCode(), 0);
    // The run on the named file is the standard to measure by: the folders have to match in names
    // and in bytes.
    QCOMPARE(runCli({"-q", "-o", "named", "in.vcf"}, dir.path()).exitCode, 0);
    const FileContents expected = readDirectory(dir.filePath("named"));
    QCOMPARE(expected.size(), 3);
    QVERIFY(readDirectory(dir.filePath("piped")) == expected);
}

// The table of refusals in docs/messages.md, each command run as written there: its
// message, then the usage line, and nothing created.
void TestSplitCli::refusesAsReadmeShows_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    QFile messages(QStringLiteral(OSTREL_MESSAGES_DOC));
    QVERIFY(messages.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(messages.readAll()).split('\n');
    // The heading has to be a line of exactly this text. Changing the table's column titles in the
    // document means changing them here.
    const qsizetype heading = lines.indexOf(QStringLiteral("| Command | Message |"));
    QVERIFY2(heading >= 0, "no \"| Command | Message |\" table in docs/messages.md");
    // A row has two cells, each wholly in backquotes. A cell may not contain a backquote itself,
    // as the match would end there.
    const QRegularExpression row(QStringLiteral("^\\| `([^`]*)` \\| `([^`]*)` \\|$"));
    int rows = 0;
    // Starts two lines further down, past the heading and the rule of dashes under it, and ends at
    // the first line that does not begin with a bar. A row in another layout fails the test
    // instead of being skipped.
    for (qsizetype i = heading + 2; i < lines.size() && lines.at(i).startsWith('|'); ++i) {
        const QRegularExpressionMatch match = row.match(lines.at(i));
        QVERIFY2(match.hasMatch(), qPrintable(lines.at(i)));
        // The words after the program's name: "... \| ostrel-split -" runs "-".
        const QStringList words = match.captured(1).split(' ', Qt::SkipEmptyParts);
        // The last mention of the program counts, which drops the commands of a pipeline before
        // it. Words are split at blanks and quotes are not interpreted, so a documented command
        // cannot have a quoted argument with a blank in it.
        const qsizetype program = words.lastIndexOf(QStringLiteral("ostrel-split"));
        QVERIFY2(program >= 0, qPrintable(lines.at(i)));
        QTest::newRow(qPrintable(match.captured(1))) << words.mid(program + 1) << match.captured(2).toUtf8();
        ++rows;
    }
    // Without this check, a blank line in the middle of the table would end the loop early, and
    // the test would pass on the few rows before it.
    QVERIFY2(rows >= 10, "the table of refusals in docs/messages.md is cut short");
}

void TestSplitCli::refusesAsReadmeShows()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);

    QTemporaryDir dir;
    writeFile(dir.filePath("cohort.vcf"), makeVcf({"NA001", "NA002", "NA003"}, 3));
    // Together with cohort.vcf the whole of the folder. The listing at the end has to show these
    // two names and no others.
    writeFile(dir.filePath("names.txt"), "NA001,NA002 first\n");

    const Result result = runCli(arguments, dir.path());

    QCOMPARE(result.exitCode, 2);
    const QByteArrayList lines = result.err.split('\n');
    // Three parts for two lines: the message, the usage line and the empty rest after the last
    // line end. A further message would make it four.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), message);
    QVERIFY(lines.at(1).startsWith("Usage: ostrel-split "));
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({"cohort.vcf", "names.txt"}));
}

void TestSplitCli::writesSameFilesUnderLowOpenFileLimit_data()
{
    QTest::addColumn<QStringList>("format");
    QTest::addColumn<QString>("limit");

    // Both limits are far below the 300 samples of the test, so one pass with all files open is
    // impossible. Compressed output gets the tighter limit.
    QTest::newRow("plain") << QStringList() << "ulimit -n 64";
    QTest::newRow("compressed") << QStringList{"-Oz"} << "ulimit -n 40";
}

// Samples written in groups, each in a pass of its own: compressed files hold
// the same text, each ends once, and each gets its index.
void TestSplitCli::writesSameFilesUnderLowOpenFileLimit()
{
    QFETCH(QStringList, format);
    QFETCH(QString, limit);

    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), makeVcf(sampleNames(300), 50));

    const Result unlimited = runCli(format + QStringList{"-q", "-o", "unlimited", "in.vcf"}, dir.path());
    const Result limited = runCli(format + QStringList{"-q", "-o", "limited", "in.vcf"}, dir.path(), limit);

    QCOMPARE(unlimited.exitCode, 0);
    // With -q, nothing at all may be said about the passes: they are not an error and need no
    // action from the user.
    QCOMPARE(limited.err, QByteArray());
    QCOMPARE(limited.exitCode, 0);
    const FileContents expected = readDirectory(dir.filePath("unlimited"));
    const FileContents written = readDirectory(dir.filePath("limited"));
    QCOMPARE(written.keys(), expected.keys());
    // Plain files can be compared byte by byte. Compressed ones are compared below by their text,
    // because the same text may be compressed into different bytes.
    if (format.isEmpty()) {
        QCOMPARE(expected.size(), 300);
        QVERIFY(written == expected);
        return;
    }
    // 300 compressed files and one index for each.
    QCOMPARE(expected.size(), 600);
    const FileContents texts = inflatedFiles(dir.filePath("limited"));
    QCOMPARE(texts.size(), 300);
    QVERIFY(texts == inflatedFiles(dir.filePath("unlimited")));
    // Three header lines and 50 data lines. A header repeated by a later pass, or a pass that lost
    // lines, would change the count.
    QCOMPARE(texts.value("S0299.vcf.gz").count('\n'), 3 + 50);
}

void TestSplitCli::reportsWriteErrorUnderFileSizeLimit()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), makeVcf({"A", "B"}, 4000));

    // The limit is in blocks, 16 of them, which is far less than 4000 lines take. A write beyond
    // it raises SIGXFSZ, whose default action ends the process. The expected message and status 1
    // need a run that survives the signal and sees the failed write instead; runCli would give -1
    // for a killed one.
    const Result result = runCli({"in.vcf"}, dir.path(), "ulimit -f 16");

    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, QByteArray("Processing 2 samples\nWrite error: File too large\n"
                                    "  in.vcf_samples/A.vcf: File too large\n"));
    // The folder is gone again, with the other sample's file too, although the error was in A.vcf
    // alone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"in.vcf"}));
}

void TestSplitCli::stopsOnSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    // A stopped run ends with 128 plus the signal's number, as a shell reports it: 128 + 2 for
    // SIGINT, 128 + 15 for SIGTERM, 128 + 1 for SIGHUP. The program exits with that status itself,
    // which the test checks with NormalExit.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("ignoredAtStart");

    QTest::newRow("SIGINT") << SIGINT << 130 << "-Ov" << false;
    QTest::newRow("SIGTERM") << SIGTERM << 143 << "-Ov" << false;
    QTest::newRow("SIGHUP") << SIGHUP << 129 << "-Ov" << false;
    QTest::newRow("SIGTERM, compressed") << SIGTERM << 143 << "-Oz" << false;
    // A background job of a script starts with SIGINT ignored, and keeps it so.
    QTest::newRow("SIGINT ignored at start") << SIGINT << 0 << "-Ov" << true;
}

// The run reads a pipe, so it is surely still going when the signal comes.
void TestSplitCli::stopsOnSignal()
{
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    QFETCH(QString, format);
    QFETCH(bool, ignoredAtStart);

    QTemporaryDir dir;
    const QString fifo = dir.filePath("in.vcf");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess process;
    // As from a terminal (a shell that runs jobs in the background ignores
    // SIGINT for them), or as such a job.
    process.setChildProcessModifier([ignoredAtStart] { std::signal(SIGINT, ignoredAtStart ? SIG_IGN : SIG_DFL); });
    process.start(QStringLiteral(OSTREL_SPLIT), {format, fifo});
    QFile pipe(fifo);
    // Opening a FIFO for writing waits until the other end has been opened for reading, so the
    // program has to be started first. Unbuffered, because the lines have to reach the program at
    // once and not when the file is closed.
    QVERIFY(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray input = makeVcf({"A", "B"}, 4);
    // The search starts before the final line end, at size - 2, and finds the one that ends the
    // line before. One further is the start of the last line. For "a\nb\n", of size 4, it finds
    // index 1 and gives 2, where b begins.
    const qsizetype lastLine = input.lastIndexOf('\n', input.size() - 2) + 1;
    // The header and three of the four data lines. The fourth is held back, so the input cannot be
    // complete before the signal is sent.
    pipe.write(input.left(lastLine));
    QByteArray err;
    // The condition is evaluated again and again, and reading empties the process's buffer, so the
    // pieces have to be added up in err. The message shows that the header has been read, so the
    // signal finds a run with output to account for.
    QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError()).contains("Processing 2 samples\n"), 20000);

    ::kill(pid_t(process.processId()), signalNumber);
    // The rest of the input lets a run that ignores the signal finish normally. Depending on
    // timing, a stopped one may still take this line too, which is why the checks below accept
    // several endings.
    pipe.write(input.mid(lastLine));
    pipe.close();

    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    // The last line tells how far the run got: stopped after K data lines
    // (before any index), or with complete files (and no index) if the stop
    // came after the last one.
    err += process.readAllStandardError();
    // Group 1 is the whole last line, group 2 the number K of data lines, group 3 the remark that
    // no indexes were made. Anything else on stderr, or a second last line, makes the match fail.
    const QRegularExpressionMatch ending =
        QRegularExpression("^Processing 2 samples\n(Done|Stopped: the files (?:and their indexes )?are complete"
                           "(?:; no indexes were kept)?|Stopped: the files hold the first (\\d+) data lines"
                           "(; no indexes were made)?)\n$")
            .match(QString::fromUtf8(err));
    QVERIFY2(ending.hasMatch(), err.constData());
    // A stopped run never says "Done".
    QCOMPARE(ending.captured(1) == "Done", exitCode == 0);
    // No number in the message means that the files are complete, with all four data lines.
    const int dataLinesKept = ending.captured(2).isEmpty() ? 4 : ending.captured(2).toInt();
    const bool compressed = format == "-Oz";
    // The remark on missing indexes belongs to one case, a compressed run stopped between data
    // lines. Plain output has no indexes to speak of, and complete files have a wording of their
    // own.
    QCOMPARE(ending.captured(3).isEmpty(), !compressed || ending.captured(2).isEmpty());
    // A stopped run's folder says so, in the words of its last line; a done
    // one's does not.
    const QString samples = dir.filePath("in.vcf_samples");
    FileContents written = readDirectory(samples);
    // take() also removes the note from the map, so that written holds just the sample files and
    // their indexes from here on. A missing note gives an empty value.
    const QByteArray note = written.take("STOPPED.txt");
    QCOMPARE(note.isEmpty(), exitCode == 0);
    if (exitCode != 0)
        QCOMPARE(stopNoteLine(note), ending.captured(1));
    // The files are complete. A stop that lands before the indexing leaves
    // no index; one that lands after it keeps them, and then each index
    // finds every line written.
    const FileContents files = compressed ? inflatedFiles(samples) : written;
    const QByteArrayList names = written.keys();
    const QByteArrayList indexed{"A.vcf.gz", "A.vcf.gz.tbi", "B.vcf.gz", "B.vcf.gz.tbi"};
    // Indexes are kept only where the last line tells of them.
    const bool toldIndexed = ending.captured(1) == "Done" || ending.captured(1).contains("their indexes");
    if (compressed)
        QCOMPARE(names, toldIndexed ? indexed : QByteArrayList({"A.vcf.gz", "B.vcf.gz"}));
    else
        QCOMPARE(names, QByteArrayList({"A.vcf", "B.vcf"}));
    QCOMPARE(files.size(), 2);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QVERIFY(it.value().endsWith('\n'));
        // Both files have to hold the header's three lines and exactly the number of data lines
        // that the message gave, so the samples do not differ in how far they got.
        QCOMPARE(it.value().count('\n'), 3 + dataLinesKept);
        if (names == indexed) {
            // From the first line on contig 20 to the end, the text without its header. tabix
            // prints just the data lines of a region, so asking for all of contig 20 has to give
            // the same bytes.
            const QByteArray dataLines = it.value().mid(it.value().indexOf("\n20\t") + 1);
            QCOMPARE(programOutput(TABIX, {samples + '/' + QFile::decodeName(it.key()), "20"}), dataLines);
        }
    }
}

void TestSplitCli::keepsMessagesOutOfFilesWithClosedStdio_data()
{
    QTest::addColumn<QString>("closing");

    // A newly opened file gets the lowest free descriptor. With 2 closed, an input or sample file
    // could become descriptor 2, and messages meant for stderr would be written into it. The other
    // rows free 0 and 1 in the same way.
    QTest::newRow("stderr closed") << "exec 2>&-";
    QTest::newRow("stdin and stderr closed") << "exec 0<&- 2>&-";
    QTest::newRow("all three closed") << "exec 0<&- 1>&- 2>&-";
}

// The files are the same as with stdio open: no message landed in one.
void TestSplitCli::keepsMessagesOutOfFilesWithClosedStdio()
{
    QFETCH(QString, closing);

    QTemporaryDir dir;
    // One line more than 5000, so a progress message is due while the sample files are open. A
    // shorter input would test just the messages at the start and the end.
    writeFile(dir.filePath("in.vcf"), makeVcf({"A", "B", "C"}, 5001));

    const Result open = runCli({"-o", "open", "in.vcf"}, dir.path());
    const Result closed = runCli({"-o", "closed", "in.vcf"}, dir.path(), closing);

    QCOMPARE(open.exitCode, 0);
    QCOMPARE(closed.exitCode, 0);
    const FileContents expected = readDirectory(dir.filePath("open"));
    QCOMPARE(expected.size(), 3);
    QVERIFY(readDirectory(dir.filePath("closed")) == expected);
}

// stderr is a pipe whose reader is gone before the first message.
void TestSplitCli::finishesWhenMessagesCannotBeWritten()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), makeVcf({"A", "B"}, 5001));
    int ends[2];
    // Closing the reading end before the run leaves a pipe without a reader. A write to it raises
    // SIGPIPE, whose default action ends the process, and fails with EPIPE where the signal is
    // ignored. The run has to get past both.
    QCOMPARE(pipe(ends), 0);
    ::close(ends[0]);

    // The modifier runs after QProcess has connected the child's streams, so dup2 replaces the
    // stderr pipe that runCli would read. That leaves result.err with nothing to check. Capturing
    // ends by reference is fine, as runCli returns only after the child has started.
    const Result result = runCli({"in.vcf"}, dir.path(), QString(), [&ends] { dup2(ends[1], 2); });
    ::close(ends[1]);

    QCOMPARE(result.exitCode, 0);
    const FileContents files = readDirectory(dir.filePath("in.vcf_samples"));
    QCOMPARE(files.size(), 2);
    for (const QByteArray &content : files)
        QCOMPARE(content.count('\n'), 3 + 5001);
}

void TestSplitCli::stopsWhileInputStalls_data()
{
    QTest::addColumn<bool>("writerConnected");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("no writer yet") << false << QByteArray();
    QTest::newRow("writer sends nothing") << true << QByteArray();
    // Ends in the middle of a header line, so the program has begun to read and needs more before
    // it can do anything.
    QTest::newRow("writer sends part of the header") << true << QByteArray("##fileformat=VCFv4.2\n##sour");
}

// Ctrl-C ends a run that waits for a pipe, in open() or in read(), before
// the header is read: nothing is made, and the run says so.
void TestSplitCli::stopsWhileInputStalls()
{
    QFETCH(bool, writerConnected);
    QFETCH(QByteArray, sent);

    QTemporaryDir dir;
    const QString fifo = dir.filePath("in.vcf");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess process;
    // An ignored signal stays ignored across exec. If the tests themselves run with SIGINT
    // ignored, the child would not stop without this reset.
    process.setChildProcessModifier([] { std::signal(SIGINT, SIG_DFL); });
    process.start(QStringLiteral(OSTREL_SPLIT), {fifo});
    QVERIFY(process.waitForStarted());
    // Waits until the FIFO is among the program's descriptors, so that the signal does not come
    // before the run has got to its input. The writer's open() below depends on it as well.
    QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(process.processId(), fifo), 20000);
    int writer = -1;
    if (writerConnected) {
        // With O_NONBLOCK the test does not hang here: opening a FIFO for writing fails at once if
        // nobody has it open for reading.
        QVERIFY((writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK)) >= 0);
        QCOMPARE(::write(writer, sent.constData(), size_t(sent.size())), ssize_t(sent.size()));
    }

    ::kill(pid_t(process.processId()), SIGINT);

    // The writer is still connected at this point and is closed afterwards. If it were closed
    // first, the program could end because its input ended, and the test would no longer show that
    // the signal stopped it.
    QVERIFY(process.waitForFinished(10000));
    if (writerConnected)
        ::close(writer);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QCOMPARE(process.readAllStandardError(), QByteArray("Stopped: no files were made\n"));
    // QDir::System is needed for the FIFO in.vcf to be listed at all.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList({"in.vcf"}));
}

void TestSplitCli::takesPathsAsBytes_data()
{
    // Shell text, not a list of words: takesPathsAsBytes puts it into the script of sh -c, where
    // "$in" and $(printf ...) are expanded. QProcess encodes its arguments from QString and could
    // not pass on a lone byte 0xE9; printf makes that byte from the octal \351, which is 3 * 64 +
    // 5 * 8 + 1 = 233.
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QByteArray>("sampleDirectory");

    QTest::newRow("input name") << "\"$in\"" << QByteArray("caf\xe9.vcf_samples");
    QTest::newRow("-o directory") << "-o \"$(printf 'out\\351')\" \"$in\"" << QByteArray("out\xe9");
}

// Latin-1 names are not valid UTF-8; they reach the file system as given.
void TestSplitCli::takesPathsAsBytes()
{
    QFETCH(QString, arguments);
    QFETCH(QByteArray, sampleDirectory);

    QTemporaryDir dir;
    const QByteArray directory = QFile::encodeName(dir.path()) + '/';
    const QByteArray input = makeVcf({"A", "B"}, 3);
    // Opened by its bytes with the system call, because QFile takes a QString, which cannot carry
    // a name that is not valid UTF-8.
    const int fd = ::open((directory + "caf\xe9.vcf").constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, input.constData(), size_t(input.size())), ssize_t(input.size()));
    ::close(fd);
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral("/bin/sh"),
                  {"-c", "in=$(printf 'caf\\351.vcf'); exec \"$0\" -q " + arguments, QStringLiteral(OSTREL_SPLIT)});
    QVERIFY(process.waitForFinished(20000));

    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);
    const FileContents files = readDirectory(directory + sampleDirectory);
    // Removed by hand, since the cleanup of QTemporaryDir goes through QString names as well. This
    // comes before the checks on files, because a failing QCOMPARE returns from the function at
    // once.
    removeDirectory(directory + sampleDirectory);
    ::unlink((directory + "caf\xe9.vcf").constData());
    QCOMPARE(files.keys(), QByteArrayList({"A.vcf", "B.vcf"}));
    QCOMPARE(files.value("A.vcf").count('\n'), 3 + 3);
}

// A pipe can be read once: when its samples need more files than may be
// open, the run says so before it creates anything.
void TestSplitCli::refusesPipeThatNeedsSeveralPasses()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), makeVcf(sampleNames(100), 3));

    QProcess process;
    process.setWorkingDirectory(dir.path());
    // The pipeline's status is that of its last command, which is ostrel-split, and not that of
    // cat. The limit of 40 is too low for 100 sample files, and going back to the start for
    // another pass, as with a regular file, is impossible here.
    process.start(QStringLiteral("/bin/sh"),
                  {"-c", "ulimit -n 40; cat in.vcf | exec \"$0\" -o out /dev/stdin", QStringLiteral(OSTREL_SPLIT)});
    QVERIFY(process.waitForFinished(20000));

    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    const QRegularExpression expected(
        "^Processing 100 samples\nToo many samples to read a pipe in one pass: 100 files needed, ([0-9]+) allowed; "
        "give a regular file or raise the open-file limit\n$");
    // How many files are allowed depends on the limit and on the descriptors already in use, so
    // the number is not fixed here. It just has to be below the 100 needed.
    const QRegularExpressionMatch match = expected.match(err);
    QVERIFY2(match.hasMatch(), qPrintable(err));
    QVERIFY(match.captured(1).toInt() < 100);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"in.vcf"}));
}

void TestSplitCli::drawsProgressOnTerminal_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("terminal") << QStringList() << true;
    QTest::newRow("terminal, -q") << QStringList{"-q"} << false;
}

// stderr is a pseudo-terminal. Wiped of the progress line, what is left is
// exactly the messages.
void TestSplitCli::drawsProgressOnTerminal()
{
    QFETCH(QStringList, options);
    QFETCH(bool, drawn);

    QTemporaryDir dir;
    // Enough lines for the messages at 5000 and at 10000, with more lines after each, so that the
    // progress line is drawn around them.
    writeFile(dir.filePath("in.vcf"), makeVcf({"A", "B"}, 12000));
    int terminal = -1;
    int terminalSide = -1;
    QCOMPARE(openpty(&terminal, &terminalSide, nullptr, nullptr, nullptr), 0);
    termios raw;
    QCOMPARE(tcgetattr(terminalSide, &raw), 0);
    // Raw mode turns off output processing. Otherwise the terminal would turn each "\n" into
    // "\r\n", and the messages would no longer match the expected text.
    cfmakeraw(&raw);
    QCOMPARE(tcsetattr(terminalSide, TCSANOW, &raw), 0);

    const Result result = runCli(options + QStringList{"in.vcf"}, dir.path(), QString(),
                                 [terminalSide] { dup2(terminalSide, 2); });
    ::close(terminalSide);
    QByteArray screen;
    char buffer[4096];
    // Reading starts after the run has ended, so what it draws has to fit into the terminal's
    // buffer. By now the test's own terminalSide is closed too. With no one left on that side,
    // read() gives what is buffered and then fails, which ends the loop; with it still open,
    // read() would wait forever.
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
        screen.append(buffer, n);
    ::close(terminal);

    QCOMPARE(result.exitCode, 0);
    // Return to the start of the line, erase to its end, then the share done. A run that draws at
    // all has to get to 100%.
    QCOMPARE(screen.contains("\r\033[K100% "), drawn);
    // Removes each drawing: the wipe, and the percentage with its text up to the next return or
    // line end if there is one. A wipe on its own, as before a message, goes as well, so a message
    // printed without wiping first would show up with remains of the progress line.
    const QString messages = QString::fromUtf8(screen).remove(QRegularExpression("\r\x1b\\[K(\\d+% [^\r\n]*)?"));
    QCOMPARE(messages, drawn ? QStringLiteral("Processing 2 samples\nFinished with 5000 lines for 2 samples\n"
                                              "Finished with 10000 lines for 2 samples\nDone\n")
                             : QString());
}

// Needs no display, since the tests use nothing of the GUI. The .moc file is included after it
// because a class with Q_OBJECT in a .cpp file needs its generated code in the same file.
QTEST_GUILESS_MAIN(TestSplitCli)
#include "tst_splitcli.moc"
