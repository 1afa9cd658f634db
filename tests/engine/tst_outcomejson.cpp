// ostrel-split --json and --plan: the outcome of each kind of run as the JSON
// programs read, and a plan that names the files a run then writes, without
// creating anything.

#include "inputkinds.h"
#include "splittesting.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {

// What a finished process leaves behind. The two streams are kept apart because the tests ask for
// the JSON alone on one and the messages on the other.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// ostrel-split ARGUMENTS in directory, behind a shell line ("ulimit -n 40"),
// with piped, when given, written to its standard input through a pipe.
Run runJson(const QStringList &arguments, const QString &directory, const QString &shellSetup = QString(),
            const QByteArray &piped = QByteArray())
{
    QProcess process;
    process.setWorkingDirectory(directory);
    // After -c and its script, sh takes the next argument as $0 and the rest as "$@", so no
    // argument needs quoting. exec puts the program in the shell's place: limits set before it
    // still hold, and the exit code is the program's own. The line break before exec lets the
    // setup be empty, where a semicolon would be a syntax error.
    process.start(QStringLiteral("/bin/sh"), QStringList{"-c", shellSetup + "\nexec \"$0\" \"$@\"", OSTREL_SPLIT} + arguments);
    if (!piped.isEmpty()) {
        process.write(piped);
        // Without the close the program would see no end of input and wait for more until the
        // timeout.
        process.closeWriteChannel();
    }
    process.waitForFinished(120000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Text that is not JSON gives an empty object, so a caller's comparison of "status" fails; the
// warning shows the text that caused it.
QJsonObject parsed(const QByteArray &out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON (%s): %s", qPrintable(error.errorString()), out.constData());
    return document.object();
}

// Data lines of a VCF, as bcftools counts them.
qint64 bcftoolsDataLines(const QString &path)
{
    QProcess bcftools;
    // -H leaves the header out, so each line break in the output is one data line, whether the
    // file is plain, compressed or BCF.
    bcftools.start(QStringLiteral(BCFTOOLS), {"view", "-H", path});
    bcftools.waitForFinished(60000);
    return bcftools.readAllStandardOutput().count('\n');
}

// With a null key the array's elements are the strings themselves; with a key they are objects,
// and the string is taken from that member. A missing member gives an empty string, which keeps
// the list as long as the array.
QStringList names(const QJsonArray &array, const char *key)
{
    QStringList list;
    for (const QJsonValue &each : array)
        list.append(key ? each.toObject().value(QLatin1String(key)).toString() : each.toString());
    return list;
}

// The first data line is at this index plus one. If there is no column line the result is the
// number of lines, which is no valid index.
qsizetype columnLineIndex(const QList<QByteArray> &lines)
{
    return std::find_if(lines.cbegin(), lines.cend(), [](const QByteArray &line) { return line.startsWith("#CHROM"); })
        - lines.cbegin();
}

// The input's lines with those at two positions swapped: not indexable.
QByteArray unsorted(const QByteArray &vcf)
{
    QList<QByteArray> lines = vcf.split('\n');
    // The input needs two data lines at least. Splitting and joining at the same character keeps
    // the final line break, so nothing but the order changes.
    const qsizetype first = columnLineIndex(lines) + 1;
    lines.swapItemsAt(first, first + 1);
    return lines.join('\n');
}

// The JSON of a run that SIGTERM stops; none when it ends otherwise.
QJsonObject jsonAfterSigterm(QProcess &process)
{
    ::kill(pid_t(process.processId()), SIGTERM);
    // The program is expected to catch the signal and exit by itself with 143, which is 128 + 15.
    // A timeout or another code gives the empty object, which fails the caller's check of
    // "status". The process must have been started directly, since the signal goes to its own id,
    // and its output must not have been read yet.
    if (!process.waitForFinished(30000) || process.exitCode() != 128 + SIGTERM)
        return QJsonObject();
    return parsed(process.readAllStandardOutput());
}

// Each of a stop's flags of what its lines count, as counted tells.
void compareCountedFlags(const QJsonObject &stop, const QStringList &counted)
{
    // All four flags are compared, so one that is set without being in the list fails as well as
    // one that is missing. A failed comparison returns from this helper only: the calling test is
    // marked as failed but goes on.
    for (const char *flag : {"linesInRegions", "linesInTargets", "altOnly", "filtered"})
        QCOMPARE(stop.value(QLatin1String(flag)).toBool(), counted.contains(QLatin1String(flag)));
}

} // namespace

// Each test pairs a _data slot, which lists the rows, with a slot that runs the program once or
// more in a fresh temporary folder. The tests then hold the JSON against what else can be seen of
// the run: exit code, stderr, the files on disk and, for a plan, a real run with the same options.
class TestOutcomeJson : public QObject
{
    Q_OBJECT

private slots:
    void tellsEachOutcome_data();
    void tellsEachOutcome();
    void tellsAStop_data();
    void tellsAStop();
    void tellsAStopBeforeAnyLine_data();
    void tellsAStopBeforeAnyLine();
    void tellsAStopInGroups_data();
    void tellsAStopInGroups();
    void plansWhatARunWrites_data();
    void plansWhatARunWrites();
    void refusesAPlanAsARun_data();
    void refusesAPlanAsARun();
};

void TestOutcomeJson::tellsEachOutcome_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("shellSetup");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("failureKind");  // empty: none
    QTest::addColumn<QString>("notIndexed");   // empty: indexed, or no index asked
    QTest::addColumn<int>("fileCount");

    // One file for each sample is expected, so a run that succeeds on this input gives three.
    const QByteArray three = makeVcf({"A", "B", "C"}, 30);
    QTest::newRow("done") << three << QStringList{"-O", "z"} << QString() << 0 << "done" << QString() << QString() << 3;
    QTest::newRow("done, plain") << three << QStringList() << QString() << 0 << "done" << QString() << QString() << 3;
    // Lines out of order cost the index but not the split: the exit code stays 0 and all three
    // files are written.
    QTest::newRow("not indexed") << unsorted(three) << QStringList{"-O", "z"} << QString() << 0 << "done" << QString()
                                 << "linesNotIndexable" << 3;
    QTest::newRow("failed: sample") << three << QStringList{"-s", "A,Z"} << QString() << 1 << "failed"
                                    << "sampleNotFound" << QString() << 0;
    QTest::newRow("failed: folder") << three << QStringList{"-o", "full"} << QStringLiteral("mkdir -p full; touch full/x")
                                    << 1 << "failed" << "createDirectory" << QString() << 0;
    // The test appends in.vcf after these options, so other.vcf is the first input and sets the
    // samples X and Y. The failure is then about in.vcf, whose first sample is A.
    QTest::newRow("failed: inputs differ")
        << three << QStringList{"-o", "out", "other.vcf"}
        << QStringLiteral("printf '##fileformat=VCFv4.2\\n#CHROM\\tPOS\\tID\\tREF\\tALT\\tQUAL\\tFILTER\\tINFO"
                          "\\tFORMAT\\tX\\tY\\n' > other.vcf")
        << 1 << "failed" << "samplesDiffer" << QString() << 0;
    // The first input declares the tags and another contig: the later one's
    // first line is refused.
    QTest::newRow("failed: BCF line of a later input")
        << three << QStringList{"-O", "b", "-o", "out", "other.vcf"}
        << QStringLiteral("printf '##fileformat=VCFv4.2\\n##contig=<ID=19>\\n"
                          "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"d\">\\n"
                          "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"g\">\\n"
                          "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"d\">\\n"
                          "#CHROM\\tPOS\\tID\\tREF\\tALT\\tQUAL\\tFILTER\\tINFO\\tFORMAT\\tA\\tB\\tC\\n' > other.vcf")
        << 1 << "failed" << "bcfRefused" << QString() << 0;
    const QByteArray wide = makeVcf(sampleNames(300), 20);
    // Three hundred output files cannot be open at once under a limit of 40 descriptors, so the
    // samples are split in turns. The outcome must look the same as that of a single pass.
    QTest::newRow("several passes") << wide << QStringList{"-O", "z"} << QStringLiteral("ulimit -n 40") << 0 << "done"
                                    << QString() << QString() << 300;
}

void TestOutcomeJson::tellsEachOutcome()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(QString, shellSetup);
    QFETCH(int, exitCode);
    QFETCH(QString, status);
    QFETCH(QString, failureKind);
    QFETCH(QString, notIndexed);
    QFETCH(int, fileCount);

    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), input);
    const Run run = runJson(options + QStringList{"--json", "in.vcf"}, dir.path(), shellSetup);
    QCOMPARE(run.exitCode, exitCode);
    // stdout holds the JSON alone: no folder line before it.
    QVERIFY2(run.out.startsWith('{'), run.out.constData());
    const QJsonObject json = parsed(run.out);
    QCOMPARE(json.value("status").toString(), status);
    QCOMPARE(json.value("stop").isNull(), true);
    // A null or missing member reads as an empty object, and its "kind" as an empty string. That
    // is what the rows without a failure, or with nothing left unindexed, expect, so one
    // comparison serves both cases.
    QCOMPARE(json.value("failure").toObject().value("kind").toString(), failureKind);
    QCOMPARE(json.value("notIndexed").toObject().value("kind").toString(), notIndexed);
    // Each warning is a message of the run's stderr too.
    for (const QString &warning : names(json.value("warnings").toArray(), nullptr))
        QVERIFY2(run.err.contains(warning.toUtf8()), qPrintable(warning));
    // In these rows a missing index is the one thing that gives a warning, so warnings and the
    // reason for no index must be there together or not at all.
    QCOMPARE(json.value("warnings").toArray().isEmpty(), notIndexed.isEmpty());

    const QJsonArray files = json.value("files").toArray();
    QCOMPARE(files.size(), fileCount);
    if (!failureKind.isEmpty()) {
        QVERIFY(json.value("folder").isNull());
        const QJsonObject failure = json.value("failure").toObject();
        // The added line break makes sure the text ends its line on stderr. A detail, where there
        // is one, follows on an indented line of its own.
        QVERIFY(run.err.contains(failure.value("text").toString().toUtf8() + '\n'));
        if (failureKind == "createDirectory") {
            QCOMPARE(failure.value("detail").toString(), QStringLiteral("full: Directory not empty"));
            QVERIFY(run.err.endsWith("\n  full: Directory not empty\n"));
        }
        else if (failureKind == "samplesDiffer") {
            // The later input, and its first sample that is not the first input's.
            QVERIFY(failure.value("path").toString().endsWith("in.vcf"));
            QCOMPARE(failure.value("subject").toString(), QStringLiteral("A"));
            QCOMPARE(failure.value("count").toInt(), 1);
        } else if (failureKind == "bcfRefused") {
            // The input the line is in, as given, in the facts and in the text.
            QCOMPARE(failure.value("path").toString(), QStringLiteral("in.vcf"));
            // For this kind of failure subject and count carry the contig and the position of the
            // line, 20 and 10, which the text joins as 20:10.
            QCOMPARE(failure.value("subject").toString(), QStringLiteral("20"));
            QCOMPARE(failure.value("count").toInt(), 10);
            QCOMPARE(failure.value("text").toString(),
                     QStringLiteral("Unable to write BCF: the line at 20:10 in in.vcf names a contig without a "
                                    "##contig header line"));
        } else
            QCOMPARE(failure.value("subject").toString(), QStringLiteral("Z"));
        // A failed run has no folder to read, so the checks of written files below do not apply.
        return;
    }
    const QString folder = json.value("folder").toString();
    // The folder may be told relative to the working directory or as a full path; absoluteFilePath
    // brings both to the same form.
    QCOMPARE(QDir(dir.path()).absoluteFilePath(folder), dir.filePath("in.vcf_samples"));
    // Each file the JSON names is struck off this list. A name told twice or not on disk fails at
    // once, and a file on disk that the JSON leaves out remains and fails the last comparison.
    QStringList written = QDir(dir.filePath(folder)).entryList(QDir::Files);
    for (const QJsonValue &value : files) {
        const QJsonObject file = value.toObject();
        const QString name = file.value("name").toString();
        QVERIFY(written.removeOne(name));
        QCOMPARE(file.value("samples").toArray().size(), 1);
        QVERIFY(name.startsWith(file.value("samples").toArray().first().toString() + '.'));
        QCOMPARE(file.value("dataLines").toInteger(), bcftoolsDataLines(dir.filePath(folder + '/' + name)));
        // A file without an index needs a reason: either the run told why it made none, or
        // compressed output was not asked for.
        if (file.value("index").isString())
            QVERIFY(written.removeOne(file.value("index").toString()));
        else
            QVERIFY(!notIndexed.isEmpty() || !options.contains("z"));
    }
    QCOMPARE(written, QStringList());
}

void TestOutcomeJson::tellsAStop_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("counted");  // the stop's flags that hold
    QTest::addColumn<QString>("held");         // how the text tells the lines held

    // The text goes on with a number of lines that depends on when the signal lands, so the rows
    // hold only the words before it.
    const QString first = QStringLiteral("the first ");
    QTest::newRow("plain") << QStringList() << QStringList{"A.vcf", "B.vcf"} << QStringList() << first;
    QTest::newRow("compressed") << QStringList{"-Oz"} << QStringList{"A.vcf.gz", "B.vcf.gz"} << QStringList() << first;
    QTest::newRow("with a summary") << QStringList{"--summary"} << QStringList{"A.vcf", "B.vcf"} << QStringList()
                                    << first;
    // With regions the lines counted are those in the regions, and with --alt-only a file holds
    // just a part of them. The text must say so, or its count would promise lines that the files
    // lack.
    QTest::newRow("in the regions, ALT only")
        << QStringList{"-r", "20", "--alt-only"} << QStringList{"A.vcf", "B.vcf"}
        << QStringList{"linesInRegions", "altOnly"} << "what --alt-only keeps of the first ";
    QTest::newRow("outside the targets, filtered")
        << QStringList{"-t", "^21", "-i", "QUAL>10"} << QStringList{"A.vcf", "B.vcf"}
        << QStringList{"linesInTargets", "filtered"} << "what -i keeps of the first ";
}

// A run stopped by SIGTERM while it waits for a pipe's next lines: the JSON,
// the last line, the stop note and the summary tell the same stop.
void TestOutcomeJson::tellsAStop()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, files);
    QFETCH(QStringList, counted);
    QFETCH(QString, held);

    QTemporaryDir dir;
    const QByteArray vcf = makeVcf({"A", "B"}, 10);
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // Standard input stays open: the run waits for more lines.
    process.start(QStringLiteral(OSTREL_SPLIT), options + QStringList{"--json", "-o", "out", "-"});
    process.write(vcf);
    // The last file's appearance shows that the outputs are being made; a signal before that could
    // find no folder at all. The pause after it gives the run time to take the ten lines and come
    // to wait on the pipe.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(dir.filePath("out/" + files.last())); }, 30000));
    QTest::qWait(200);
    const QJsonObject json = jsonAfterSigterm(process);
    QCOMPARE(json.value("status").toString(), QStringLiteral("stopped"));
    const QJsonObject stop = json.value("stop").toObject();
    QCOMPARE(stop.value("signal").toInt(), SIGTERM);
    // How many lines had reached each file is left open here. Only the sum is fixed: each of the
    // two files is complete, partial or empty, and none is counted twice.
    QCOMPARE(stop.value("completeFiles").toInt() + stop.value("partialFiles").toInt() + stop.value("emptyFiles").toInt(), 2);
    const QString stopped = stop.value("text").toString();
    QVERIFY2(stopped.startsWith("Stopped: the files hold " + held), qPrintable(stopped));
    compareCountedFlags(stop, counted);
    // Checked both ways: compressed output loses its indexes by the stop and must say so, while
    // plain output has none to lose and must not mention them.
    QCOMPARE(stopped.contains("; no indexes were made"), options.contains("-Oz"));
    QCOMPARE(json.value("notIndexed").toObject().value("kind").toString(),
             options.contains("-Oz") ? QStringLiteral("stopped") : QString());
    QVERIFY(process.readAllStandardError().endsWith(stopped.toUtf8() + '\n'));
    QCOMPARE(stop.value("note").toString(), QStringLiteral("STOPPED.txt"));
    QFile note(dir.filePath("out/STOPPED.txt"));
    QVERIFY(note.open(QIODevice::ReadOnly));
    QCOMPARE(stopNoteLine(note.readAll()), stopped);
    QVERIFY(json.value("failure").isNull());
    QCOMPARE(names(json.value("files").toArray(), "name"), files);
    QFile summary(dir.filePath("out/summary.tsv"));
    // Opening succeeds exactly when the summary was asked for, so this also catches a summary
    // written without the option.
    QCOMPARE(summary.open(QIODevice::ReadOnly), options.contains("--summary"));
    if (summary.isOpen())
        QVERIFY(summary.readLine().startsWith("# run stopped"));
}

// A stop while the pipe has given nothing yet: no folder, and no lines
// counted by any of the choices.
void TestOutcomeJson::tellsAStopBeforeAnyLine_data()
{
    QTest::addColumn<bool>("plan");

    QTest::newRow("run") << false;
    // A plan waiting for a pipe's header is stopped as a run is.
    QTest::newRow("plan") << true;
}

void TestOutcomeJson::tellsAStopBeforeAnyLine()
{
    QFETCH(bool, plan);

    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // Each option that could set one of the stop's flags is given, so the empty list expected
    // below shows that the flags tell of lines counted and not of options given.
    const QStringList options{"--json", "-r", "20", "-t", "20", "--alt-only", "-i", "QUAL>10", "-o", "out", "-"};
    process.start(QStringLiteral(OSTREL_SPLIT), plan ? QStringList{"--plan"} + options : options);
    QVERIFY(process.waitForStarted());
    // The signals are taken once the run is under way.
    QTest::qWait(500);
    const QJsonObject json = jsonAfterSigterm(process);
    QCOMPARE(json.value("status").toString(), QStringLiteral("stopped"));
    QVERIFY(json.value("folder").isNull());
    QVERIFY(!QDir(dir.filePath("out")).exists());
    QVERIFY2(process.readAllStandardError().endsWith("Stopped: no files were made\n"), "the stop untold");
    // For a plan, the status, the missing folder and the last line on stderr are what is checked;
    // the stop's own members are compared for a run only.
    if (plan)
        return;
    const QJsonObject stop = json.value("stop").toObject();
    QCOMPARE(stop.value("text").toString(), QStringLiteral("Stopped: no files were made"));
    compareCountedFlags(stop, QStringList());
}

void TestOutcomeJson::tellsAStopInGroups_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("delay");  // from the folder's making to SIGTERM, in ms

    // A seeded spread of stops over the passes: in one, between two, after the last.
    QRandomGenerator random(20270104);
    // The delays lie between 0 and 149 ms, and each is tried with plain and with compressed
    // output. With a fixed seed the rows and their names are the same in each run of the tests.
    for (int row = 0; row < 8; ++row) {
        const int delay = int(random.bounded(150));
        QTest::addRow("plain, SIGTERM after %d ms", delay) << QStringList() << delay;
        QTest::addRow("compressed, SIGTERM after %d ms", delay) << QStringList{"-Oz"} << delay;
    }
}

// Under a low open-file limit the samples go in passes; wherever SIGTERM
// lands, the JSON's counts are those of the files on disk, and the last
// line, the JSON's text and the stop note tell them alike.
void TestOutcomeJson::tellsAStopInGroups()
{
    QFETCH(QStringList, options);
    QFETCH(int, delay);

    // The length of the input makes the passes last, so that a delay can land inside one. A fast
    // machine may still finish first, which the test accepts.
    constexpr int dataLines = 6000;
    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), makeVcf(sampleNames(300), dataLines));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral("/bin/sh"),
                  QStringList{"-c", "ulimit -n 40; exec \"$0\" \"$@\"", OSTREL_SPLIT} + options + QStringList{"--json", "in.vcf"});
    const QString folder = dir.filePath("in.vcf_samples");
    // The wait also ends when the process does, so a run that fails before making its folder is
    // reported at once and not after the full timeout.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(folder) || process.state() == QProcess::NotRunning; }, 30000));
    QTest::qWait(delay);
    // processId() is 0 once the process has ended, and kill() with 0 would signal the whole
    // process group, this test included.
    if (const qint64 pid = process.processId(); pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    // waitForFinished() returns false for a process that has already ended, so the state has to be
    // asked first.
    QVERIFY(process.state() == QProcess::NotRunning || process.waitForFinished(60000));
    const QJsonObject json = parsed(process.readAllStandardOutput());
    const QByteArray err = process.readAllStandardError();
    // Thanks to exec the code is the program's own: 143 after a stop, or 0 when the run finished
    // before the signal. Both are right here, and the checks below follow whichever came.
    const bool stopped = process.exitCode() == 128 + SIGTERM;
    QVERIFY2(stopped || process.exitCode() == 0, err.constData());
    QCOMPARE(json.value("status").toString(), stopped ? QStringLiteral("stopped") : QStringLiteral("done"));

    QList<qint64> held;
    for (const QJsonValue &value : json.value("files").toArray()) {
        const QByteArray path = QFile::encodeName(folder + '/' + value.toObject().value("name").toString());
        QFile plain(QFile::decodeName(path));
        const QByteArray text = options.isEmpty() && plain.open(QIODevice::ReadOnly) ? plain.readAll() : readBgzfFile(path);
        // The data lines are on contig 20. The line break in front keeps a match to the start of a
        // line, and the first data line has one too, since the header stands before it.
        held.append(text.count("\n20\t"));
        QCOMPARE(value.toObject().value("dataLines").toInteger(), held.last());
    }
    QCOMPARE(held.size(), 300);
    // The counts found on disk are turned into the same figures the JSON gives, with 6000 lines as
    // the measure of a complete file. A negative number of complete files fails the test.
    const FilesAtStop shown = filesAtStopShown(held, dataLines);
    QVERIFY(shown.complete >= 0);
    QFile note(folder + "/STOPPED.txt");
    QCOMPARE(note.exists(), stopped);
    if (!stopped) {
        // A run that was not stopped leaves no note and 300 complete files, and there is no stop
        // to compare.
        QCOMPARE(shown.complete, 300);
        return;
    }
    const QJsonObject stop = json.value("stop").toObject();
    QCOMPARE((QList<qint64>{stop.value("completeFiles").toInteger(), stop.value("partialFiles").toInteger(),
                            stop.value("partialLines").toInteger(), stop.value("emptyFiles").toInteger()}),
             (QList<qint64>{shown.complete, shown.partial, shown.partialLines, shown.empty}));
    const QString text = stop.value("text").toString();
    QVERIFY(err.endsWith(text.toUtf8() + '\n'));
    QVERIFY(note.open(QIODevice::ReadOnly));
    QCOMPARE(stopNoteLine(note.readAll()), text);
    // If the signal lands when all 300 files are already complete, the text must not speak of
    // missing indexes; nor may it for plain output.
    QCOMPARE(text.endsWith("; no indexes were made"), !options.isEmpty() && shown.complete < 300);
}

void TestOutcomeJson::plansWhatARunWrites_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("shellSetup");
    QTest::addColumn<bool>("severalPasses");

    // Sample A is there twice on purpose: the plan must give both columns the file names that the
    // run gives them.
    const QByteArray three = makeVcf({"A", "B", "A"}, 12);
    QTest::newRow("plain") << three << QStringList() << QString() << false;
    QTest::newRow("compressed, indexed") << three << QStringList{"-O", "z"} << QString() << false;
    QTest::newRow("csi") << three << QStringList{"-O", "z", "--index", "csi"} << QString() << false;
    QTest::newRow("chosen") << three << QStringList{"-s", "^B"} << QString() << false;
    // The setup runs before each of the three calls of the test, so it has to bear repeating: the
    // redirection writes the same list again, and mkdir -p below accepts a folder that exists.
    QTest::newRow("samples file") << three << QStringList{"-S", "sets.txt"}
                                  << QStringLiteral("printf 'B\\tbee\\nA,B - pair\\n' > sets.txt") << false;
    QTest::newRow("groups") << three << QStringList{"-G", "groups.txt"}
                            << QStringLiteral("printf 'A\\t-\\tg1\\nB\\tb\\tg1,g2\\n' > groups.txt") << false;
    QTest::newRow("folder taken") << three << QStringList() << QStringLiteral("mkdir -p in.vcf_samples") << false;
    QTest::newRow("several passes") << makeVcf(sampleNames(300), 5) << QStringList{"-O", "z"}
                                    << QStringLiteral("ulimit -n 40") << true;
    // The notes the header alone gives, told by the plan as by the run.
    const QByteArray defined = QByteArray(three).replace(
        "##source=test\n", "##source=test\n##INFO=<ID=DP,Number=1,Type=Integer,Description=\"d\">\n"
                           "##INFO=<ID=WHO,Number=1,Type=String,Description=\"w\">\n"
                           "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"g\">\n");
    QTest::newRow("sample forced out") << three << QStringList{"-s", "A,NA0001", "--force-samples"} << QString()
                                       << false;
    QTest::newRow("group's sample forced out")
        << three << QStringList{"-G", "groups.txt", "--force-samples"}
        << QStringLiteral("printf 'A\t-\tg1\nNA0001\t-\tg1\n' > groups.txt") << false;
    QTest::newRow("kept tag undefined") << defined << QStringList{"-k", "FMT/GT,INFO/XX"} << QString() << false;
    QTest::newRow("comma in a filter's text") << defined << QStringList{"-i", "INFO/WHO=\"a,b\""} << QString()
                                              << false;
}

// The plan creates nothing; the run then writes exactly its files, into
// its folder, in the passes it told.
void TestOutcomeJson::plansWhatARunWrites()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(QString, shellSetup);
    QFETCH(bool, severalPasses);

    QTemporaryDir dir;
    writeFile(dir.filePath("in.vcf"), input);
    const Run plan = runJson(options + QStringList{"--plan", "--json", "in.vcf"}, dir.path(), shellSetup);
    QCOMPARE(plan.exitCode, 0);
    // Listed after the first call because that call's setup makes files of its own. The second
    // plan must leave the list as it is.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QJsonObject json = parsed(plan.out);
    QCOMPARE(json.value("status").toString(), QStringLiteral("planned"));
    const int passes = json.value("passes").toInt();
    QCOMPARE(passes > 1, severalPasses);
    QVERIFY(passes >= 1);

    const Run text = runJson(options + QStringList{"--plan", "in.vcf"}, dir.path(), shellSetup);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The real run comes last: it creates the folder, and a plan made after that would meet a
    // different directory.
    const Run run = runJson(options + QStringList{"-q", "in.vcf"}, dir.path(), shellSetup);
    QCOMPARE(run.exitCode, 0);
    // -q leaves the run's notes alone on stderr; the plan tells the same.
    QStringList notes = QString::fromUtf8(run.err).split('\n');
    // Splitting text that ends in a line break leaves an empty last element. Empty stderr also
    // splits into one empty element, so dropping the last gives an empty list when there are no
    // notes.
    notes.removeLast();
    QCOMPARE(names(json.value("warnings").toArray(), nullptr), notes);
    const QString folder = json.value("folder").toString();
    QCOMPARE(run.out, folder.toUtf8() + '\n');
    QStringList written = QDir(dir.filePath(folder)).entryList(QDir::Files);
    // The plan's plain text is rebuilt from its JSON: the folder on the first line, then for each
    // file its name and samples separated by tabs. Comparing the two shows that both forms tell
    // the same plan in the same order.
    QByteArray lines = folder.toUtf8() + '\n';
    for (const QJsonValue &value : json.value("files").toArray()) {
        const QJsonObject file = value.toObject();
        const QString name = file.value("name").toString();
        QVERIFY2(written.removeOne(name), qPrintable(name));
        if (!file.value("index").isNull())
            QVERIFY2(written.removeOne(file.value("index").toString()), qPrintable(name));
        // The samples as the file's column line names them.
        const QByteArray columns = readDirectory(dir.filePath(folder)).value(name.toUtf8());
        const QStringList samples = names(file.value("samples").toArray(), nullptr);
        if (!name.endsWith(".gz")) {
            const QList<QByteArray> fileLines = columns.split('\n');
            const QByteArray columnLine = fileLines.at(columnLineIndex(fileLines));
            // Nine fixed columns, #CHROM to FORMAT, come before the samples. The check is made on
            // plain files, where the column line can be read as it stands.
            QCOMPARE(QString::fromUtf8(columnLine).split('\t').mid(9), samples);
        }
        lines += name.toUtf8() + '\t' + samples.join('\t').toUtf8() + '\n';
    }
    QCOMPARE(written, QStringList());
    QCOMPARE(text.out, lines);
    // The text plan repeats the run's notes word for word and adds one closing line, with "1 pass"
    // in the singular.
    QCOMPARE(text.err, run.err + "Planned: " + QByteArray::number(json.value("files").toArray().size()) + " files in "
                 + QByteArray::number(passes) + (passes == 1 ? " pass\n" : " passes\n"));
}

namespace {

// Standard input has no folder beside it.
bool namedFile(const InputKind &kind)
{
    // Chooses the rows' input kinds for the case where the folder's name comes from the input's.
    return !kind.pipe;
}

// A BCF input declares its contigs: bcftools adds those its lines name.
bool textInput(const InputKind &kind)
{
    return !QByteArray(kind.file).endsWith(".bcf");
}

} // namespace

void TestOutcomeJson::refusesAPlanAsARun_data()
{
    QTest::addColumn<InputKind>("kind");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("shellSetup");  // $input: the input's name
    QTest::addColumn<QString>("failureKind");
    QTest::addColumn<QByteArray>("dropped");  // a header line the input lacks
    QTest::addColumn<int>("exitCode");         // 2: options the header rules out

    const QByteArray none;
    // The rows begin with the second column: KindRows supplies the input kind, and a function
    // given to it limits the kinds the row is made for.
    KindRows("unknown sample") << QStringList{"-s", "Z"} << QString() << "sampleNotFound" << none << 1;
    // This refusal rests on the test's header, which declares DP both as INFO and as FORMAT, so
    // the bare name could mean either.
    KindRows("filter's tag in INFO and FORMAT") << QStringList{"-i", "DP>3"} << QString() << "filterTag" << none << 2;
    KindRows("filter's tag undeclared") << QStringList{"-e", "QQ=1"} << QString() << "filterTag" << none << 2;
    KindRows("filter's INFO tag undefined") << QStringList{"-i", "INFO/DPP>10"} << QString() << "filterTagUndefined"
                                            << none << 2;
    KindRows("filter's FORMAT tag undefined") << QStringList{"-e", "FMT/GQQ<20"} << QString()
                                              << "filterTagUndefined" << none << 2;
    KindRows("filter's FILTER name undefined") << QStringList{"-e", "FILTER=\"pass\""} << QString()
                                               << "filterNameUndefined" << none << 2;
    KindRows("filter compares a number with a text") << QStringList{"-i", "INFO/DP=\"10\""} << QString()
                                                     << "filterComparison" << none << 2;
    KindRows("-k keeps no FORMAT tag the header defines") << QStringList{"-k", "FMT/GQQ"} << QString()
                                                          << "keptTagsUndefined" << none << 2;
    KindRows("folder not empty") << QStringList{"-o", "full"} << QStringLiteral("mkdir full; touch full/x")
                                 << "createDirectory" << none << 1;
    KindRows("folder is a file") << QStringList{"-o", "taken"} << QStringLiteral("touch taken") << "createDirectory"
                                 << none << 1;
    // The loop makes ten folders, the input's name with _samples and then with _samples2 to
    // _samples10. They are empty, and still the names count as taken.
    KindRows("every folder beside the input taken", namedFile)
        << QStringList() << QStringLiteral("for n in '' 2 3 4 5 6 7 8 9 10; do mkdir \"$input\"_samples$n; done")
        << "createDirectory" << none << 1;
    KindRows("folder in a folder missing") << QStringList{"-o", "missing/out"} << QString() << "createDirectory" << none
                                           << 1;
    KindRows("folder in a file") << QStringList{"-o", "taken/out"} << QStringLiteral("touch taken") << "createDirectory"
                                 << none << 1;
    // The dropped text must match the line that the test puts into the header to the letter, or
    // nothing is removed and the run succeeds.
    KindRows("BCF without ##contig lines", textInput)
        << QStringList{"-O", "b"} << QString() << "bcfRefused" << QByteArray("##contig=<ID=20>\n") << 1;
    KindRows("uncompressed BCF without ##contig lines", textInput)
        << QStringList{"-O", "u", "-o", "out"} << QString() << "bcfRefused" << QByteArray("##contig=<ID=20>\n") << 1;
}

// What fails a run before it creates anything fails its plan alike, and the
// plan creates nothing.
void TestOutcomeJson::refusesAPlanAsARun()
{
    QFETCH(InputKind, kind);
    QFETCH(QStringList, options);
    QFETCH(QString, shellSetup);
    QFETCH(QString, failureKind);
    QFETCH(QByteArray, dropped);
    QFETCH(int, exitCode);

    QTemporaryDir dir;
    // What BCF needs declared too: the contig and GT.
    QByteArray input = makeVcf({"A", "B"}, 3);
    // The declarations go in behind the ##source line. The rows depend on them: a filter on a tag
    // the header lacks would otherwise fail for another reason than the one expected.
    input.replace("##source=test\n", "##source=test\n##contig=<ID=20>\n"
                                      "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"d\">\n"
                                      "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"g\">\n"
                                      "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"d\">\n");
    QCOMPARE(writeInputKinds(dir.path(), input), QByteArray());
    // replace() changes input itself, so the text piped below lacks the line too. Rewriting the
    // text kinds is enough, since the rows that drop a line leave BCF inputs out.
    if (!dropped.isEmpty())
        QCOMPARE(writeTextInputKinds(dir.path(), input.replace(dropped, QByteArray())), QByteArray());
    // Standard input needs a folder named.
    if (kind.pipe && !options.contains("-o"))
        options += QStringList{"-o", "out"};
    options.append(kind.pipe ? QStringLiteral("-") : QString::fromLatin1(kind.file));
    const QByteArray piped = kind.pipe ? input : QByteArray();
    // The shell variable is set on a line of its own before the setup, which can then build names
    // from the input's.
    const Run plan = runJson(QStringList{"--plan", "--json"} + options, dir.path(),
                             "input=" + QString::fromLatin1(kind.file) + '\n' + shellSetup, piped);
    QCOMPARE(plan.exitCode, exitCode);
    const QJsonObject json = parsed(plan.out);
    QCOMPARE(json.value("status").toString(), QStringLiteral("failed"));
    QCOMPARE(json.value("failure").toObject().value("kind").toString(), failureKind);
    QVERIFY(json.value("folder").isNull());
    QVERIFY2(plan.err.startsWith(json.value("failure").toObject().value("text").toString().toUtf8() + '\n'),
             plan.err.constData());
    // The setup has made its files by now, so they belong to the list. The run below is given no
    // setup and works on the same files, and it too must leave the list unchanged.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const Run run = runJson(QStringList{"--json"} + options, dir.path(), QString(), piped);
    QCOMPARE(run.exitCode, exitCode);
    // The whole object is compared, so the text and the facts beside it must agree between plan
    // and run as well as the kind.
    QCOMPARE(parsed(run.out).value("failure").toObject(), json.value("failure").toObject());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

QTEST_GUILESS_MAIN(TestOutcomeJson)
#include "tst_outcomejson.moc"
