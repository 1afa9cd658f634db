// A plan (--plan) and a run of the same request, in memory: each refusal
// the run makes before its first data line the plan makes alike, and
// neither creates anything; the files a run names are those its plan names.

#include "filesystem.h"
#include "memoryfilesystem.h"
#include "splitplan.h"
#include "splittesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <functional>

namespace {

// What two outcomes must share: a refusal's kind and facts.
QByteArray refusal(const Failure &failure)
{
    // Example: a directory refused with EACCES reads as the kind, the code, "/mem/out" and a
    // closing space, since the subject is empty. With neither path nor subject the text ends in
    // two spaces, which is why expected texts in the table do. A changed separator here must be
    // changed there too.
    return QByteArray::number(int(failure.kind)) + ' ' + QByteArray::number(failure.code) + ' ' + failure.path + ' '
        + failure.subject;
}

// A fault of the file system, set before the plan and the run.
using Setup = std::function<void(MemoryFileSystem &)>;

// Holds no state, so one observer can serve the plan and then the run without carrying anything
// over.
class QuietObserver final : public SplitObserver
{
public:
    bool stopRequested() override { return false; }
};

SplitRequest requestFor(const QByteArray &outputDirectory, OutputFiles::Format format)
{
    // The request keeps a pointer to the writer, which must outlive this function; being static,
    // it does. The file system is left for the caller to set before planning.
    static NoIndexFileWriter noIndex;
    SplitRequest request;
    request.inputPath = "/mem/in.vcf";
    request.outputDirectory = outputDirectory;
    request.output.format = format;
    request.limits.indexFileWriter = &noIndex;
    return request;
}

// makeVcf()'s input with what BCF needs declared: the contig and the tags.
QByteArray declared(QByteArray vcf)
{
    // Hangs on the exact line "##source=test" in the input: if makeVcf() wrote it differently,
    // nothing would be replaced and BCF rows would be refused for missing contigs. The text is
    // passed by value, so the caller's copy stays as it was.
    return vcf.replace("##source=test\n", "##source=test\n##contig=<ID=20>\n"
                                           "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"d\">\n"
                                           "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"g\">\n"
                                           "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"d\">\n");
}

} // namespace

// Table columns need types that Qt's meta-type system knows, and the macro has to stand outside
// the unnamed namespace, before the first use in a table.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(OutputFiles::Format)

class TestPlanRefusals : public QObject
{
    Q_OBJECT

private slots:
    // The first two tests compare a plan with a run on a file system in memory. The last two ask
    // the real file system, in a temporary folder, whether its checks hold true there.
    void refusesAsTheRun_data();
    void refusesAsTheRun();
    void namesFilesAsTheRun_data();
    void namesFilesAsTheRun();
    void checksAsMkdirFinds_data();
    void checksAsMkdirFinds();
    void seesNoFoldingThroughALink();
};

void TestPlanRefusals::refusesAsTheRun_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("outputDirectory");
    QTest::addColumn<OutputFiles::Format>("format");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QByteArray>("failure");  // refusal()'s facts

    const QByteArray vcf = declared(makeVcf({"A", "B"}, 3));
    const auto plain = OutputFiles::Format::Plain;
    const auto bcf = OutputFiles::Format::Bcf;
    // Kinds are turned to text the way refusal() does it, to be put in front of the expected code
    // and path.
    const auto createDirectory = QByteArray::number(int(Failure::Kind::CreateDirectory));
    const auto bcfRefused = QByteArray::number(int(Failure::Kind::BcfRefused));
    const Setup readOnlyMem = [](MemoryFileSystem &fileSystem) { fileSystem.readOnlyDirectories.insert("/mem"); };
    // With no -o the folder goes beside the input, under one of several names. When all fail, the
    // failure names the last one tried, in.vcf_samples10.
    QTest::newRow("beside an input in a read-only folder")
        << vcf << QByteArray() << plain << readOnlyMem
        << createDirectory + ' ' + QByteArray::number(EACCES) + " /mem/in.vcf_samples10 ";
    // The last name exists while the others meet a read-only folder. EEXIST is expected, so the
    // code reported belongs to the last attempt, not the first.
    QTest::newRow("beside it, the last name taken, the rest read-only")
        << vcf << QByteArray() << plain
        << Setup([](MemoryFileSystem &fileSystem) {
               fileSystem.directories.insert("/mem/in.vcf_samples10");
               fileSystem.readOnlyDirectories.insert("/mem");
           })
        << createDirectory + ' ' + QByteArray::number(EEXIST) + " /mem/in.vcf_samples10 ";
    QTest::newRow("-o in a read-only folder") << vcf << QByteArray("/mem/out") << plain << readOnlyMem
                                              << createDirectory + ' ' + QByteArray::number(EACCES) + " /mem/out ";
    // Parent folders are not made along the way: /mem/no is missing, so this is ENOENT.
    QTest::newRow("-o in a folder missing") << vcf << QByteArray("/mem/no/out") << plain << Setup()
                                            << createDirectory + ' ' + QByteArray::number(ENOENT) + " /mem/no/out ";
    QTest::newRow("-o in a file") << vcf << QByteArray("/mem/in.vcf/out") << plain << Setup()
                                  << createDirectory + ' ' + QByteArray::number(ENOTDIR) + " /mem/in.vcf/out ";
    // An existing folder is accepted only when empty; one file in it is enough to refuse.
    QTest::newRow("-o not empty")
        << vcf << QByteArray("/mem/out") << plain
        << Setup([](MemoryFileSystem &fileSystem) {
               fileSystem.directories.insert("/mem/out");
               fileSystem.files.insert("/mem/out/x", "x");
           })
        << createDirectory + ' ' + QByteArray::number(ENOTEMPTY) + " /mem/out ";
    // The folder exists and is empty, so it passes, and the refusal comes one step later, at
    // creating the first sample's file. This is the row whose failure has a subject, sample A.
    QTest::newRow("-o empty and read-only: its first file")
        << vcf << QByteArray("/mem/out") << plain
        << Setup([](MemoryFileSystem &fileSystem) {
               fileSystem.directories.insert("/mem/out");
               fileSystem.readOnlyDirectories.insert("/mem/out");
           })
        << QByteArray::number(int(Failure::Kind::CreateSampleFile)) + ' ' + QByteArray::number(EACCES)
            + " /mem/out/A.vcf A";
    // The input skips declared(), so its header has no contig. The failure concerns the header,
    // not a file, and has neither path nor subject.
    QTest::newRow("BCF without ##contig lines")
        << makeVcf({"A", "B"}, 3) << QByteArray() << bcf << Setup()
        << bcfRefused + ' ' + QByteArray::number(BcfNoContigLines) + "  ";
    QTest::newRow("uncompressed BCF without ##contig lines")
        << makeVcf({"A", "B"}, 3) << QByteArray() << OutputFiles::Format::UncompressedBcf << Setup()
        << bcfRefused + ' ' + QByteArray::number(BcfNoContigLines) + "  ";
    // htslib takes no empty sample name, of any file but the first too.
    QTest::newRow("BCF of a sample htslib refuses")
        << declared(makeVcf({"A", "B", ""}, 3)) << QByteArray() << bcf << Setup()
        << bcfRefused + ' ' + QByteArray::number(BcfHeaderRefused) + "  ";
    // Both faults are present: no contig lines and a read-only folder. The header must be judged
    // first, in the plan as in the run.
    QTest::newRow("BCF refusal before the folder's") << makeVcf({"A", "B"}, 3) << QByteArray() << bcf << readOnlyMem
                                                     << bcfRefused + ' ' + QByteArray::number(BcfNoContigLines) + "  ";
}

void TestPlanRefusals::refusesAsTheRun()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, outputDirectory);
    QFETCH(OutputFiles::Format, format);
    QFETCH(Setup, setup);
    QFETCH(QByteArray, failure);

    MemoryFileSystem fileSystem;
    fileSystem.files.insert("/mem/in.vcf", input);
    // Rows with nothing to set up pass an empty function, and calling that would throw.
    if (setup)
        setup(fileSystem);
    // Taken after the setup, so that what the row itself put there is not counted as created.
    const auto files = fileSystem.files;
    const auto directories = fileSystem.directories;
    SplitRequest request = requestFor(outputDirectory, format);
    request.limits.fileSystem = &fileSystem;
    QuietObserver observer;

    // The plan goes first and must leave the file system as it was; otherwise the run would start
    // from another state and the comparison would mean little.
    const SplitPlanOutcome plan = planSplit(request, observer);
    QCOMPARE(refusal(plan.failure), failure);
    QCOMPARE(fileSystem.files, files);
    QCOMPARE(fileSystem.directories, directories);
    const SplitOutcome run = splitVcf(request, observer);
    QCOMPARE(int(run.status), int(SplitOutcome::Status::Failed));
    QCOMPARE(refusal(run.failure), failure);
    // The same holds for the run: a refusal this early leaves no folder or file behind, not even a
    // partial one.
    QCOMPARE(fileSystem.files, files);
    QCOMPARE(fileSystem.directories, directories);
    // Neither the plan nor the run may keep a file open after failing, the input included.
    QCOMPARE(fileSystem.openCount(), 0);
}

void TestPlanRefusals::namesFilesAsTheRun_data()
{
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<OutputFiles::Format>("format");
    QTest::addColumn<bool>("caseInsensitive");
    // Empty when the row has no fixed answer; the plan's names are then the measure for the run.
    QTest::addColumn<QByteArrayList>("names");

    const QStringList cased{"A", "a", "A", "a_2"};
    // The second A takes A_2. That differs from the sample a_2 in case, so here both keep their
    // names.
    QTest::newRow("case-sensitive") << cased << OutputFiles::Format::Plain << false
                                    << QByteArrayList{"A.vcf", "a.vcf", "A_2.vcf", "a_2.vcf"};
    // Here a clashes with A and becomes a_2. The second A finds _2 taken by that and goes on to
    // A_3, and the sample a_2 finds its own name used and becomes a_2_2.
    QTest::newRow("case-insensitive") << cased << OutputFiles::Format::Plain << true
                                      << QByteArrayList{"A.vcf", "a_2.vcf", "A_3.vcf", "a_2_2.vcf"};
    QTest::newRow("case-insensitive, compressed") << cased << OutputFiles::Format::Compressed << true
                                                  << QByteArrayList{"A.vcf.gz", "a_2.vcf.gz", "A_3.vcf.gz",
                                                                    "a_2_2.vcf.gz"};
    QTest::newRow("case-insensitive, BCF") << QStringList{"B", "b"} << OutputFiles::Format::Bcf << true
                                           << QByteArrayList{"B.bcf", "b_2.bcf"};
    // Names that clash in case, with numbers of their own: the plan's names
    // are the run's, and no two are one name to the file system.
    QRandomGenerator random(20270104);
    // Numbered names are mixed in so that a number added to one sample can hit the name of
    // another.
    const QStringList parts{"a", "A", "a_2", "A_2", "a_3", "b", "B_2"};
    for (int row = 0; row < 12; ++row) {
        QStringList samples;
        // Draws 2 to 7 samples, repeats allowed. The generator has a fixed seed, so a failing row
        // can be run again.
        for (int i = 2 + int(random.bounded(6)); i > 0; --i)
            samples.append(parts.at(int(random.bounded(int(parts.size())))));
        // Odd rows ignore case, even rows do not.
        QTest::addRow("generated %d", row) << samples << OutputFiles::Format::Plain << bool(row % 2) << QByteArrayList();
    }
}

void TestPlanRefusals::namesFilesAsTheRun()
{
    QFETCH(QStringList, samples);
    QFETCH(OutputFiles::Format, format);
    QFETCH(bool, caseInsensitive);
    QFETCH(QByteArrayList, names);

    MemoryFileSystem fileSystem;
    fileSystem.caseInsensitive = caseInsensitive;
    fileSystem.files.insert("/mem/in.vcf", declared(makeVcf(samples, 3)));
    SplitRequest request = requestFor("/mem/out", format);
    // Without index files the folder should hold the sample files alone, which the comparison with
    // the stored names at the end relies on.
    request.output.index = OutputFiles::Index::None;
    request.limits.fileSystem = &fileSystem;
    QuietObserver observer;

    const SplitPlanOutcome plan = planSplit(request, observer);
    QVERIFY(!plan.failure);
    QCOMPARE(plan.directory, QByteArray("/mem/out"));
    QByteArrayList planned;
    QSet<QByteArray> distinct;
    for (const WrittenFile &file : plan.files) {
        planned.append(file.name);
        // Lowered when the file system ignores case, so names such as A.vcf and a.vcf count as one
        // and the size check below fails.
        distinct.insert(caseInsensitive ? file.name.toLower() : file.name);
    }
    QCOMPARE(int(distinct.size()), int(samples.size()));
    // For generated rows this makes the next comparison hold by itself; the test is then the
    // distinct names above and the run below.
    if (names.isEmpty())
        names = planned;
    QCOMPARE(planned, names);

    const SplitOutcome run = splitVcf(request, observer);
    QCOMPARE(int(run.status), int(SplitOutcome::Status::Done));
    QByteArrayList written;
    for (const WrittenFile &file : run.files)
        written.append(file.name);
    // In the order of the samples, so each sample gets the name its plan gave it, not just some
    // name of the set.
    QCOMPARE(written, names);
    QByteArrayList stored = fileSystem.filesIn("/mem/out").keys();
    // The stored names come in key order, not sample order. Sorting changes names for good, so it
    // has to follow the comparison with written.
    std::sort(names.begin(), names.end());
    QCOMPARE(stored, names);
}

void TestPlanRefusals::checksAsMkdirFinds_data()
{
    QTest::addColumn<QByteArray>("path");  // in a folder holding "file", "folder" and "link" (to nothing)
    // Written as a positive errno value, 0 for success; the file system's functions return it
    // negated.
    QTest::addColumn<int>("code");

    QTest::newRow("new") << QByteArray("new") << 0;
    QTest::newRow("new, with a slash") << QByteArray("new/") << 0;
    QTest::newRow("a folder") << QByteArray("folder") << EEXIST;
    QTest::newRow("a file") << QByteArray("file") << EEXIST;
    // mkdir() does not follow a link in the last place of a path, so the name counts as taken even
    // though the link leads nowhere.
    QTest::newRow("a link to nothing") << QByteArray("link") << EEXIST;
    QTest::newRow("in a folder missing") << QByteArray("missing/new") << ENOENT;
    QTest::newRow("in a file") << QByteArray("file/new") << ENOTDIR;
    // Before the last place a link is followed, and with its target missing the answer is ENOENT,
    // not EEXIST.
    QTest::newRow("in a link to nothing") << QByteArray("link/new") << ENOENT;
    // 300 bytes is over the 255 that common file systems allow for one name.
    QTest::newRow("a name too long") << QByteArray(300, 'n') << ENAMETOOLONG;
}

// The real file system's check says what mkdir() then meets.
void TestPlanRefusals::checksAsMkdirFinds()
{
    QFETCH(QByteArray, path);
    QFETCH(int, code);

    // Each row gets a new folder, removed with what was made in it when dir goes out of scope.
    QTemporaryDir dir;
    // Paths are joined as bytes, so that the slash at the end of "new/" reaches the file system as
    // written.
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    writeFile(dir.filePath("file"), "x");
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    // The target "nowhere" is not created, which leaves the link dangling.
    QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("link")));
    FileSystem &fileSystem = FileSystem::real();
    QCOMPARE(fileSystem.checkCanCreate(base + path), -code);
    // The check must not try things out by creating the folder. This has to come before
    // makeDirectory(), which does create "new".
    QCOMPARE(QFileInfo::exists(dir.filePath("new")), false);
    QCOMPARE(fileSystem.makeDirectory(base + path), -code);
}

// A link of the folder's name in the other case is no folding.
void TestPlanRefusals::seesNoFoldingThroughALink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("out"));
    FileSystem &fileSystem = FileSystem::real();
    const QByteArray out = QFile::encodeName(dir.filePath("out"));
    // Expects a temporary folder on a file system that tells case apart.
    QCOMPARE(fileSystem.foldsCase(out), false);
    // From here on "ouT" exists and leads to the same folder as "out". A check that just looked up
    // the name in the other case would take this for folding.
    QVERIFY(QFile::link(dir.filePath("out"), dir.filePath("ouT")));
    QCOMPARE(fileSystem.foldsCase(out), false);
    // Neither new nor newer exists, so the answer has to be found without them.
    QCOMPARE(fileSystem.foldsCase(out + "/new/newer"), false);
}

// Makes a QCoreApplication but needs no display.
QTEST_GUILESS_MAIN(TestPlanRefusals)
#include "tst_planrefusals.moc"
