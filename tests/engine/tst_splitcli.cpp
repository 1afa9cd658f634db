// ostrel-split as a user or a script sees it: arguments, messages, exit
// status, and runs under the limits a shell can set.

#include "splittesting.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QRegularExpression>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <termios.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Result
{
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
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    if (shellSetup.isEmpty()) {
        process.start(QStringLiteral(OSTREL_SPLIT), arguments);
    } else {
        process.start(QStringLiteral("/bin/sh"),
                      QStringList{"-c", shellSetup + "; exec \"$0\" \"$@\"", QStringLiteral(OSTREL_SPLIT)} + arguments);
    }
    if (!process.waitForFinished(120000))
        qWarning("ostrel-split did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Whether process pid has path open.
bool holdsOpen(qint64 pid, const QString &path)
{
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &descriptor : descriptors.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        if (descriptor.symLinkTarget() == path)
            return true;
    }
    return false;
}

} // namespace

class TestSplitCli : public QObject
{
    Q_OBJECT

private slots:
    void reportsOutcome_data();
    void reportsOutcome();
    void writesSameFilesUnderLowOpenFileLimit();
    void reportsWriteErrorUnderFileSizeLimit();
    void stopsOnSignal_data();
    void stopsOnSignal();
    void keepsMessagesOutOfFilesWithClosedStdio_data();
    void keepsMessagesOutOfFilesWithClosedStdio();
    void finishesWhenMessagesCannotBeWritten();
    void stopsWhileInputStalls_data();
    void stopsWhileInputStalls();
    void keepsIgnoredInterruptIgnored();
    void takesPathsAsBytes_data();
    void takesPathsAsBytes();
    void refusesPipeThatNeedsSeveralPasses();
    void drawsProgressOnTerminal_data();
    void drawsProgressOnTerminal();
};

void TestSplitCli::reportsOutcome_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QString>("filesIn");

    const QByteArray usage = "Usage: ostrel-split [-o DIR] [-q] FILE\n";
    QTest::newRow("no arguments") << QStringList() << 2 << usage << QString();
    QTest::newRow("unknown option") << QStringList{"-x", "in.vcf"} << 2 << usage << QString();
    QTest::newRow("two files") << QStringList{"in.vcf", "in.vcf"} << 2 << usage << QString();
    QTest::newRow("-o without directory") << QStringList{"in.vcf", "-o"} << 2 << usage << QString();
    QTest::newRow("split") << QStringList{"in.vcf"} << 0 << QByteArray("Processing 2 samples\nDone\n")
                           << "in.vcf_samples";
    QTest::newRow("quiet split") << QStringList{"-q", "in.vcf"} << 0 << QByteArray() << "in.vcf_samples";
    QTest::newRow("missing input") << QStringList{"missing.vcf"} << 1 << QByteArray("Unable to open file\n")
                                   << QString();
    QTest::newRow("quiet failure") << QStringList{"-q", "one.vcf"} << 1 << QByteArray("Multi-sample VCF not found\n")
                                   << QString();
    QTest::newRow("-o new directory") << QStringList{"-o", "out", "in.vcf"} << 0
                                      << QByteArray("Processing 2 samples\nDone\n") << "out";
    QTest::newRow("-o existing directory") << QStringList{"-o", "existing", "in.vcf"} << 1
                                           << QByteArray("Processing 2 samples\nUnable to create directory\n")
                                           << QString();
    QTest::newRow("file after --") << QStringList{"-q", "--", "-dash.vcf"} << 0 << QByteArray() << "-dash.vcf_samples";
}

void TestSplitCli::reportsOutcome()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    QFETCH(QString, filesIn);

    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), makeVcf({"A", "B"}, 3));
    writeFile(dir.filePath("-dash.vcf"), makeVcf({"A", "B"}, 3));
    writeFile(dir.filePath("one.vcf"), makeVcf({"A"}, 3));
    QVERIFY(QDir(dir.path()).mkdir("existing"));
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const Result result = runCli(arguments, dir.path());

    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.err, err);
    QCOMPARE(result.out, QByteArray());
    QStringList after = before;
    if (!filesIn.isEmpty()) {
        after.append(filesIn);
        QCOMPARE(readDirectory(dir.filePath(filesIn)).keys(), QByteArrayList({"A.vcf", "B.vcf"}));
    }
    after.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), after);
}

void TestSplitCli::writesSameFilesUnderLowOpenFileLimit()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), makeVcf(sampleNames(300), 50));

    const Result unlimited = runCli({"-q", "-o", "unlimited", "in.vcf"}, dir.path());
    const Result limited = runCli({"-q", "-o", "limited", "in.vcf"}, dir.path(), "ulimit -n 64");

    QCOMPARE(unlimited.exitCode, 0);
    QCOMPARE(limited.err, QByteArray());
    QCOMPARE(limited.exitCode, 0);
    const FileContents expected = readDirectory(dir.filePath("unlimited"));
    QCOMPARE(expected.size(), 300);
    QVERIFY(readDirectory(dir.filePath("limited")) == expected);
}

void TestSplitCli::reportsWriteErrorUnderFileSizeLimit()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), makeVcf({"A", "B"}, 4000));

    const Result result = runCli({"in.vcf"}, dir.path(), "ulimit -f 16");

    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, QByteArray("Processing 2 samples\nWrite error: File too large\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"in.vcf"}));
}

void TestSplitCli::stopsOnSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("SIGINT") << SIGINT << 130;
    QTest::newRow("SIGTERM") << SIGTERM << 143;
    QTest::newRow("SIGHUP") << SIGHUP << 129;
}

// The run reads a pipe, so it is surely still going when the signal comes.
void TestSplitCli::stopsOnSignal()
{
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);

    QTemporaryDir dir;
    const QString fifo = dir.filePath("in.vcf");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess process;
    // As from a terminal: a shell that runs jobs in the background ignores SIGINT for them.
    process.setChildProcessModifier([] { std::signal(SIGINT, SIG_DFL); });
    process.start(QStringLiteral(OSTREL_SPLIT), {fifo});
    QFile pipe(fifo);
    QVERIFY(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray input = makeVcf({"A", "B"}, 4);
    const qsizetype lastLine = input.lastIndexOf('\n', input.size() - 2) + 1;
    pipe.write(input.left(lastLine));
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError()).contains("Processing 2 samples\n"), 20000);

    ::kill(pid_t(process.processId()), signalNumber);
    pipe.write(input.mid(lastLine));
    pipe.close();

    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    QCOMPARE(err + process.readAllStandardError(), QByteArray("Processing 2 samples\nDone\n"));
    const FileContents files = readDirectory(dir.filePath("in.vcf_samples"));
    QCOMPARE(files.keys(), QByteArrayList({"A.vcf", "B.vcf"}));
    for (const QByteArray &content : files) {
        QVERIFY(content.endsWith('\n'));
        QVERIFY(content.count('\n') >= 3);
    }
}

void TestSplitCli::keepsMessagesOutOfFilesWithClosedStdio_data()
{
    QTest::addColumn<QString>("closing");

    QTest::newRow("stderr closed") << "exec 2>&-";
    QTest::newRow("stdin and stderr closed") << "exec 0<&- 2>&-";
    QTest::newRow("all three closed") << "exec 0<&- 1>&- 2>&-";
}

// The files are the same as with stdio open: no message landed in one.
void TestSplitCli::keepsMessagesOutOfFilesWithClosedStdio()
{
    QFETCH(QString, closing);

    QTemporaryDir dir;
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
    QCOMPARE(pipe(ends), 0);
    ::close(ends[0]);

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

    QTest::newRow("no writer yet") << false;
    QTest::newRow("writer sends nothing") << true;
}

// Ctrl-C ends a run that waits for a pipe, in open() or in read().
void TestSplitCli::stopsWhileInputStalls()
{
    QFETCH(bool, writerConnected);

    QTemporaryDir dir;
    const QString fifo = dir.filePath("in.vcf");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess process;
    process.setChildProcessModifier([] { std::signal(SIGINT, SIG_DFL); });
    process.start(QStringLiteral(OSTREL_SPLIT), {fifo});
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(process.processId(), fifo), 20000);
    int writer = -1;
    if (writerConnected)
        QVERIFY((writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK)) >= 0);

    ::kill(pid_t(process.processId()), SIGINT);

    QVERIFY(process.waitForFinished(10000));
    if (writerConnected)
        ::close(writer);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList({"in.vcf"}));
}

// A background job of a script starts with SIGINT ignored, and keeps it so.
void TestSplitCli::keepsIgnoredInterruptIgnored()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("in.vcf");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess process;
    process.setChildProcessModifier([] { std::signal(SIGINT, SIG_IGN); });
    process.start(QStringLiteral(OSTREL_SPLIT), {fifo});
    QFile pipe(fifo);
    QVERIFY(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray input = makeVcf({"A", "B"}, 4);
    const qsizetype lastLine = input.lastIndexOf('\n', input.size() - 2) + 1;
    pipe.write(input.left(lastLine));
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError()).contains("Processing 2 samples\n"), 20000);

    ::kill(pid_t(process.processId()), SIGINT);
    pipe.write(input.mid(lastLine));
    pipe.close();

    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(err + process.readAllStandardError(), QByteArray("Processing 2 samples\nDone\n"));
    for (const QByteArray &content : readDirectory(dir.filePath("in.vcf_samples")))
        QCOMPARE(content.count('\n'), 3 + 4);
}

void TestSplitCli::takesPathsAsBytes_data()
{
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
    process.start(QStringLiteral("/bin/sh"),
                  {"-c", "ulimit -n 40; cat in.vcf | exec \"$0\" -o out /dev/stdin", QStringLiteral(OSTREL_SPLIT)});
    QVERIFY(process.waitForFinished(20000));

    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    const QRegularExpression expected(
        "^Processing 100 samples\nToo many samples to read a pipe in one pass: 100 files needed, ([0-9]+) allowed; "
        "give a regular file or raise the open-file limit\n$");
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
    writeFile(dir.filePath("in.vcf"), makeVcf({"A", "B"}, 12000));
    int terminal = -1;
    int terminalSide = -1;
    QCOMPARE(openpty(&terminal, &terminalSide, nullptr, nullptr, nullptr), 0);
    termios raw;
    QCOMPARE(tcgetattr(terminalSide, &raw), 0);
    cfmakeraw(&raw);
    QCOMPARE(tcsetattr(terminalSide, TCSANOW, &raw), 0);

    const Result result = runCli(options + QStringList{"in.vcf"}, dir.path(), QString(),
                                 [terminalSide] { dup2(terminalSide, 2); });
    ::close(terminalSide);
    QByteArray screen;
    char buffer[4096];
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
        screen.append(buffer, n);
    ::close(terminal);

    QCOMPARE(result.exitCode, 0);
    QCOMPARE(screen.contains("\r\033[K100% "), drawn);
    const QString messages = QString::fromUtf8(screen).remove(QRegularExpression("\r\x1b\\[K(\\d+% [^\r\n]*)?"));
    QCOMPARE(messages, drawn ? QStringLiteral("Processing 2 samples\nFinished with 5000 lines for 2 samples\n"
                                              "Finished with 10000 lines for 2 samples\nDone\n")
                             : QString());
}

QTEST_GUILESS_MAIN(TestSplitCli)
#include "tst_splitcli.moc"
