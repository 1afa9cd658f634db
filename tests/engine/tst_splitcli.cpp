// ostrel-split as a user or a script sees it: arguments, messages, exit
// status, and runs under the limits a shell can set.

#include "splittesting.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {

struct Result
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs ostrel-split in `directory`, behind a shell line such as "ulimit -n 64".
Result runCli(const QStringList &arguments, const QString &directory, const QString &shellSetup = QString())
{
    QProcess process;
    process.setWorkingDirectory(directory);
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

    const Result result = runCli({"in.vcf"}, dir.path(), "trap '' XFSZ; ulimit -f 16");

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

QTEST_GUILESS_MAIN(TestSplitCli)
#include "tst_splitcli.moc"
