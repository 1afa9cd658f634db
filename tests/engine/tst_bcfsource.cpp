// BCF input: read through htslib, it gives the VCF text bcftools prints for
// the same file, on every pass; damage is a read error; regions read through
// the .csi index give the records bcftools gives.

#include "bcfsource.h"
#include "indexedbcfsource.h"
#include "memoryfilesystem.h"
#include "splittesting.h"
#include "tabixinterval.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

// Failure comes back in the same text as output, so callers must look at what they got: a command
// that prints VCF is checked by its first bytes, and one that writes to a file must return nothing
// at all.
QByteArray run(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(BCFTOOLS), arguments);
    // waitForFinished is also false when the program could not be started or is still running
    // after a minute, so those cases end as "failed: " too.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError();
    return process.readAllStandardOutput();
}

// Three contigs, flags, several ALT alleles, missing values, floats, and
// enough lines for many BGZF blocks.
QByteArray fixtureVcf(int lines)
{
    QByteArray vcf = "##fileformat=VCFv4.2\n"
                     "##contig=<ID=1,length=100000000>\n##contig=<ID=2,length=100000000>\n"
                     "##contig=<ID=X,length=100000000>\n"
                     "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
                     "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Frequency\">\n"
                     "##INFO=<ID=DB,Number=0,Type=Flag,Description=\"Known\">\n"
                     "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                     "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Depths\">\n"
                     "##FORMAT=<ID=GQ,Number=1,Type=Float,Description=\"Quality\">\n"
                     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\n";
    const char *contigs[] = {"1", "2", "X"};
    for (int line = 0; line < lines; ++line) {
        const QByteArray n = QByteArray::number(line);
        vcf += QByteArray(contigs[line * 3 / lines]) + '\t' + QByteArray::number(100 + line * 37 % 100000 + line)
            + (line % 5 ? "\t.\t" : "\trs" + n + '\t') + "A\t" + (line % 7 ? "G" : "G,T") + '\t'
            + (line % 3 ? QByteArray::number(line % 90) + ".5" : ".") + "\tPASS\t"
            + (line % 4 ? "DP=" + n + (line % 7 ? ";AF=0.25" : ";AF=0.25,0.125") + (line % 2 ? ";DB" : "") : ".")
            + "\tGT:AD:GQ\t0/1:3," + n + (line % 7 ? "" : ",1") + ":" + QByteArray::number(line % 99)
            + "\t./.\t1|1:.:.\n";
    }
    return vcf;
}

// Sorted by position within each contig, as an index needs.
QByteArray sortedFixture(int lines)
{
    // The map's key does the sorting. Contig names compare as bytes, and "1", "2", "X" come out in
    // the order the header declares them. The position is turned into a number, since as text 1000
    // would sort before 200. A second record with the same contig and position would replace the
    // first.
    QByteArray header;
    QMap<QPair<QByteArray, int>, QByteArray> records;
    for (const QByteArray &line : fixtureVcf(lines).split('\n')) {
        if (line.startsWith('#'))
            header += line + '\n';
        else if (!line.isEmpty())
            records.insert({line.split('\t').at(0), line.split('\t').at(1).toInt()}, line + '\n');
    }
    return header + QList<QByteArray>(records.values()).join();
}

// A file that cannot be opened reads as empty, so a failed writeBcf, whose path is empty, shows up
// as missing content and not as a crash.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the VCF as BCF (outputType "b" or "u"; "g": "u" through gzip, not
// BGZF) and returns the path.
QString writeBcf(const QTemporaryDir &dir, const QByteArray &vcf, const char *outputType)
{
    // The names are fixed, so a second call with the same directory overwrites the first call's
    // files; a caller that wants several forms reads each one before asking for the next. Type "z"
    // is accepted as well and gives BGZF-compressed VCF.
    const QString input = dir.filePath(QStringLiteral("in.vcf"));
    // bcftools takes the format from the name.
    const QString output = dir.filePath(QLatin1String(outputType[0] == 'z' ? "in.vcf.gz" : "in.bcf"));
    writeFile(input, vcf);
    if (outputType[0] == 'g') {
        // As `bcftools view -Ou | gzip` makes it: bcftools compresses what it writes to a .bcf file.
        const QByteArray bcf = run({"view", "--no-version", "-Ou", input});
        writeFile(output, gzipped(bcf));
        // Here run's output is data, so its "failed: " text would have been compressed like any
        // BCF; the magic bytes tell the two apart.
        return bcf.startsWith("BCF\2") ? output : QString();
    }
    // With -o the records go to the file and standard output stays empty, so any text returned
    // means failure, which the caller sees as an empty path.
    const QByteArray result = run({"view", "--no-version", QStringLiteral("-O") + outputType, "-o", output, input});
    return result.isEmpty() ? output : QString();
}

// What openBcf found. The source is null unless detected is 1, so tests check detected before they
// use it. A detected of 0 means another format, a negative value is a failed read's code with its
// sign turned, and error is set only when the file could not be opened or its state not read.
struct Opened
{
    std::unique_ptr<ByteSource> source;
    int detected = -1;
    int error = 0;
};

// Opens a file as the engine would, choosing the BCF source by content.
Opened openBcf(FileSystem &fileSystem, const QByteArray &path, const StopCheck &stop = {})
{
    Opened opened;
    // A negative descriptor carries the error code with its sign turned, which is why it is
    // negated again for the result.
    const int fd = fileSystem.openForReading(path);
    FileState state;
    if (fd < 0 || fileSystem.state(fd, state) != 0) {
        opened.error = fd < 0 ? -fd : EIO;
        return opened;
    }
    auto raw = std::make_unique<PlainSource>(fileSystem, fd, state, stop);
    // Telling the format reads from raw, and the same object then goes on to the BCF source.
    // Nothing is reopened, so this also works on a pipe, where the bytes already taken could not
    // be fetched a second time.
    opened.detected = holdsBcf(*raw);
    if (opened.detected == 1)
        opened.source = openBcfSource(std::move(raw), stop);
    return opened;
}

// All the source gives, read in pieces of the given size; error is the
// failed read's code, or 0.
// What source hands out in reads of piece bytes, up to its end or `most` bytes.
QByteArray readAll(ByteSource &source, size_t piece, int &error, qsizetype most = -1)
{
    QByteArray all;
    QByteArray buffer(qsizetype(piece), '\0');
    error = 0;
    for (;;) {
        // With a limit, the last request shrinks to what is left: 2500 bytes in pieces of 1000 are
        // read as 1000, 1000 and 500. After that wanted is 0 and the loop ends without calling the
        // source, which therefore stands exactly at the limit.
        const size_t wanted = most < 0 ? piece : std::min(piece, size_t(most - all.size()));
        const ssize_t got = wanted > 0 ? source.read(buffer.data(), wanted) : 0;
        if (got < 0)
            error = int(-got);
        // What arrived before an error is still returned, so a test can check that the partial
        // text is right as well as the error code.
        if (got <= 0)
            return all;
        all.append(buffer.constData(), qsizetype(got));
    }
}

const QByteArray memoryPath = "/mem/in.bcf";

} // namespace

class TestBcfSource : public QObject
{
    Q_OBJECT

private slots:
    void readsAsBcftoolsPrints_data();
    void readsAsBcftoolsPrints();
    void tellsBcfByContent_data();
    void tellsBcfByContent();
    void failsOnDamage_data();
    void failsOnDamage();
    void passesFileSystemFaults();
    void endsWaitOnPipe();
    void readsRegionsThroughIndex_data();
    void readsRegionsThroughIndex();
};

void TestBcfSource::readsAsBcftoolsPrints_data()
{
    QTest::addColumn<QByteArray>("vcf");
    QTest::addColumn<QByteArray>("outputType");
    QTest::addColumn<int>("piece");

    // With no records only the header has to come out, and with one record the whole file is tiny;
    // the large input makes the text span many reads.
    const struct
    {
        const char *name;
        QByteArray vcf;
    } inputs[] = {
        {"fixture, many blocks", fixtureVcf(6000)},
        {"one record", fixtureVcf(1)},
        {"header only", fixtureVcf(0)},
    };
    for (const auto &input : inputs) {
        QTest::addRow("%s, compressed", input.name) << input.vcf << QByteArray("b") << (1 << 20);
        QTest::addRow("%s, uncompressed", input.name) << input.vcf << QByteArray("u") << (1 << 20);
        // Seven bytes is less than any header or record line, so the source has to keep its place
        // within a line from one call to the next.
        QTest::addRow("%s, 7-byte reads", input.name) << input.vcf << QByteArray("b") << 7;
        QTest::addRow("%s, gzip, not BGZF", input.name) << input.vcf << QByteArray("g") << (1 << 20);
    }
}

void TestBcfSource::readsAsBcftoolsPrints()
{
    QFETCH(QByteArray, vcf);
    QFETCH(QByteArray, outputType);
    QFETCH(int, piece);

    QTemporaryDir dir;
    const QString path = writeBcf(dir, vcf, outputType.constData());
    QVERIFY(!path.isEmpty());
    // The expected text is bcftools' reading of the BCF, not the VCF that went in, so whatever the
    // conversion changes in the text does not count as a difference.
    const QByteArray expected = run({"view", "--no-version", path});
    QVERIFY(expected.startsWith("##fileformat"));

    Opened opened = openBcf(FileSystem::real(), QFile::encodeName(path));
    QCOMPARE(opened.detected, 1);
    ByteSource &source = *opened.source;
    QVERIFY(source.wantsCompressedOutput());
    QVERIFY(source.isSeekable());
    QCOMPARE(source.fileSize(), QFileInfo(path).size());
    int error = -1;
    QCOMPARE(readAll(source, size_t(piece), error), expected);
    QCOMPARE(error, 0);
    // bytesRead counts bytes of the file, not of the text handed out, so at the end it equals the
    // file's size, even for compressed input.
    QCOMPARE(source.bytesRead(), source.fileSize());
    QVERIFY(source.isUnchanged());

    // Another pass, after one broken off early.
    QCOMPARE(source.rewind(), 0);
    // A hundred bytes end inside the header, so the rewind that follows has to drop text that is
    // half handed out and start again from the first line.
    char some[100];
    QVERIFY(source.read(some, sizeof some) > 0);
    QCOMPARE(source.rewind(), 0);
    QCOMPARE(readAll(source, 1 << 16, error), expected);
    QCOMPARE(error, 0);

    // The file grows by four bytes while the source still has it open, and the source has to
    // notice.
    writeFile(path, readFile(path) + "more");
    QVERIFY(!source.isUnchanged());
}

void TestBcfSource::tellsBcfByContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("detected");

    // The directory lives only as long as this function. The rows carry file contents and not
    // paths, so the test can run after the files are gone.
    QTemporaryDir dir;
    const QByteArray vcf = fixtureVcf(50);
    QTest::newRow("BCF") << readFile(writeBcf(dir, vcf, "b")) << 1;
    QTest::newRow("uncompressed BCF") << readFile(writeBcf(dir, vcf, "u")) << 1;
    QTest::newRow("gzip BCF") << readFile(writeBcf(dir, vcf, "g")) << 1;
    QTest::newRow("VCF") << vcf << 0;
    QTest::newRow("BGZF VCF") << readFile(writeBcf(dir, vcf, "z")) << 0;
    QTest::newRow("gzip VCF") << gzipped(vcf) << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    // The magic is longer than these three bytes. An input that ends inside it is simply not BCF,
    // and not an error.
    QTest::newRow("magic cut short") << QByteArray("BCF") << 0;
    // A gzip header alone takes at least 10 bytes, so next to nothing is left to inflate; that too
    // counts as another format and not as damage.
    QTest::newRow("gzip cut short") << gzipped(vcf).left(12) << 0;
}

void TestBcfSource::tellsBcfByContent()
{
    QFETCH(QByteArray, content);
    QFETCH(int, detected);

    MemoryFileSystem fileSystem;
    fileSystem.files.insert(memoryPath, content);
    const Opened opened = openBcf(fileSystem, memoryPath);
    QCOMPARE(opened.detected, detected);
}

void TestBcfSource::failsOnDamage_data()
{
    QTest::addColumn<QByteArray>("outputType");
    QTest::addColumn<int>("cutAt");       // negative: from the end
    QTest::addColumn<int>("cutInHeader"); // > 0: this many bytes past the second block's start
    QTest::addColumn<int>("flipAt");      // -1: none
    QTest::addColumn<int>("fault");

    const QByteArray compressed = "b";
    const int truncated = CompressedDataTruncated;
    // An intact BGZF file ends with an empty block of 28 bytes. Without it every record is still
    // there, and yet the input has to be reported as truncated.
    QTest::newRow("no end-of-file block") << compressed << -28 << 0 << -1 << truncated;
    QTest::newRow("cut in a block") << compressed << -5000 << 0 << -1 << truncated;
    QTest::newRow("cut in the first block") << compressed << 300 << 0 << -1 << truncated;
    QTest::newRow("cut in a block header") << compressed << -28 - 10 << 0 << -1 << truncated;
    // The offset is inside the file for sure, because the test insists on more than 50000 bytes.
    // The length stays right here, so the fault expected is corruption and not truncation.
    QTest::newRow("byte flipped in a block") << compressed << 0 << 0 << 40000 << int(CompressedDataCorrupt);
    // Uncompressed BCF has no blocks or checksums, so only the unfinished last record can show
    // that something is missing.
    QTest::newRow("uncompressed, cut in a record") << QByteArray("u") << -7 << 0 << -1 << truncated;
    // A BGZF block header is 18 bytes.
    for (const int past : {1, 10, 17})
        QTest::addRow("cut %d bytes past a block's start", past) << compressed << 0 << past << -1 << truncated;
    QTest::newRow("gzip, not BGZF, cut") << QByteArray("g") << -5000 << 0 << -1 << truncated;
    QTest::newRow("gzip, not BGZF, cut before its trailer") << QByteArray("g") << -5 << 0 << -1 << truncated;
}

void TestBcfSource::failsOnDamage()
{
    QFETCH(QByteArray, outputType);
    QFETCH(int, cutAt);
    QFETCH(int, cutInHeader);
    QFETCH(int, flipAt);
    QFETCH(int, fault);

    QTemporaryDir dir;
    QByteArray bytes = readFile(writeBcf(dir, fixtureVcf(6000), outputType.constData()));
    // Guards the offsets in the rows: a smaller fixture could put the flipped byte or the
    // 5000-byte cut outside the data they are meant to hit. It also fails when the file could not
    // be made.
    QVERIFY(bytes.size() > 50000);
    if (cutAt != 0)
        bytes = cutAt > 0 ? bytes.left(cutAt) : bytes.chopped(-cutAt);
    if (cutInHeader > 0) {
        // BSIZE, the block's size less one, is in bytes 16 and 17 of its header.
        const int secondBlock = (uchar(bytes.at(16)) | uchar(bytes.at(17)) << 8) + 1;
        // Makes sure the computed offset really is the start of a block: the gzip magic, the
        // deflate method and the flag for an extra field.
        QCOMPARE(bytes.mid(secondBlock, 4), QByteArray("\x1f\x8b\x08\x04"));
        bytes.truncate(secondBlock + cutInHeader);
    }
    // The XOR changes four bits whatever the byte holds, so the damage cannot come out equal to
    // the original.
    if (flipAt >= 0)
        bytes[flipAt] = char(bytes.at(flipAt) ^ 0x55);
    const QString path = dir.filePath(QStringLiteral("damaged.bcf"));
    writeFile(path, bytes);

    Opened opened = openBcf(FileSystem::real(), QFile::encodeName(path));
    // Every damaged file is still recognized as BCF, so the fault has to come from reading it and
    // not from telling its format.
    QCOMPARE(opened.detected, 1);
    int error = 0;
    readAll(*opened.source, 1 << 16, error);
    QCOMPARE(error, fault);
    // The error stays; it is no end of the input.
    char byte;
    QCOMPARE(opened.source->read(&byte, 1), ssize_t(-fault));
}

// Every byte comes through the file system, so its faults reach the reader.
void TestBcfSource::passesFileSystemFaults()
{
    QTemporaryDir dir;
    const QString path = writeBcf(dir, fixtureVcf(6000), "b");
    const QByteArray expected = run({"view", "--no-version", path});

    MemoryFileSystem fileSystem;
    fileSystem.files.insert(memoryPath, readFile(path));
    Opened whole = openBcf(fileSystem, memoryPath);
    int error = -1;
    QCOMPARE(readAll(*whole.source, 1 << 16, error), expected);
    QCOMPARE(error, 0);

    // The first read after the ones that tell the format fails.
    for (int failingRead = 1;; ++failingRead) {
        // A fresh file system for each attempt, so that reads made by the attempt before do not
        // count towards the failing one.
        MemoryFileSystem failingSystem;
        failingSystem.files.insert(memoryPath, fileSystem.files.value(memoryPath));
        failingSystem.failingRead = failingRead;
        failingSystem.readError = EIO;
        Opened failing = openBcf(failingSystem, memoryPath);
        // The failing read was still one of those that tell the format. The loop moves the fault
        // one read later until detection succeeds, so it does not need to know how many reads
        // detection makes.
        if (failing.detected == -EIO)
            continue;
        QCOMPARE(failing.detected, 1);
        const QByteArray partial = readAll(*failing.source, 1 << 16, error);
        QCOMPARE(error, EIO);
        // Text given out before the fault must be a true beginning of the whole, with nothing
        // garbled or left out.
        QVERIFY(expected.startsWith(partial));
        break;
    }
}

// A BCF on a pipe whose writer sends only part of it: the read waits, and a
// stop ends the wait.
void TestBcfSource::endsWaitOnPipe()
{
    QTemporaryDir dir;
    const QByteArray bytes = readFile(writeBcf(dir, fixtureVcf(6000), "b"));
    const QString fifo = dir.filePath(QStringLiteral("pipe.bcf"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Set by one thread while another one asks for it through the stop check, hence atomic.
    std::atomic<bool> stopping{false};
    const StopCheck stop = [&stopping] { return stopping.load(); };
    Opened opened;
    QFile pipe(fifo);
    // Opening a FIFO for reading blocks until someone opens it for writing, so the reader needs a
    // thread of its own while this one opens the writing end.
    std::thread opener([&] { opened = openBcf(FileSystem::real(), QFile::encodeName(fifo), stop); });
    QVERIFY(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Nobody reads the text until the opener has been joined, so this half must fit into what
    // detection takes plus what the pipe holds. The pipe then stays open to the end of the test;
    // closing it would give the reader an end of input instead of a wait.
    QCOMPARE(pipe.write(bytes.left(bytes.size() / 2)), bytes.size() / 2);
    opener.join();
    QCOMPARE(opened.detected, 1);
    QVERIFY(!opened.source->isSeekable());

    // The delay gives the read below time to use up what was sent and start waiting before the
    // stop comes.
    std::thread stopper([&stopping] {
        QThread::msleep(300);
        stopping = true;
    });
    int error = 0;
    const QByteArray partial = readAll(*opened.source, 1 << 16, error);
    stopper.join();
    QCOMPARE(error, ECANCELED);
    QVERIFY(partial.startsWith("##fileformat"));
}

void TestBcfSource::readsRegionsThroughIndex_data()
{
    QTest::addColumn<QByteArray>("regions");
    // The same regions in the order bcftools gives their records in: contigs
    // as given, where the source gives them in file order.
    QTest::addColumn<QByteArray>("inFileOrder");

    // Without a third argument the regions are already in file order, and one text serves for both
    // columns.
    const auto row = [](const char *name, const char *regions, const char *inFileOrder = nullptr) {
        QTest::newRow(name) << QByteArray(regions) << QByteArray(inFileOrder ? inFileOrder : regions);
    };
    row("one range", "1:3000-40000");
    row("whole contigs, not in file order", "X,1", "1,X");
    row("overlapping ranges", "2:1000-60000,2:50000-90000,2:5000-6000");
    // The header has no contig 7, and the first record on contig 1 is at position 100, so this row
    // selects nothing and only the header is expected.
    row("unknown contig and a range before the records", "7,1:1-50");
    row("to the end of a contig", "X:80000-100000000");
}

void TestBcfSource::readsRegionsThroughIndex()
{
    QFETCH(QByteArray, regions);
    QFETCH(QByteArray, inFileOrder);

    QTemporaryDir dir;
    const QString path = writeBcf(dir, sortedFixture(6000), "b");
    QCOMPARE(run({"index", path}), QByteArray());
    QByteArray expected = run({"view", "--no-version", "-h", path});
    QVERIFY(expected.startsWith("##fileformat"));
    const QByteArray records = run({"view", "-H", "-r", QString::fromUtf8(inFileOrder), path});
    QVERIFY(!records.startsWith("failed"));
    // Only the row that starts with 7 may be without records. This keeps the other rows from
    // passing by comparing nothing with nothing.
    QCOMPARE(records.isEmpty(), regions.startsWith('7'));
    expected += records;

    QList<Region> list;
    RegionProblem problem;
    QVERIFY(parseRegions(regions, list, problem));
    RegionFilter filter(list);
    SourceOpening opening = openIndexedBcfSource(FileSystem::real(), QFile::encodeName(path));
    const std::unique_ptr<ByteSource> &source = opening.source;
    QVERIFY(source);
    QCOMPARE(opening.failure, 0);
    int error = -1;
    // The header first, then what the regions hold once the source is told them.
    const QByteArray header = run({"view", "--no-version", "-h", path});
    // Reads exactly the header and not a byte more, because the source is narrowed between the
    // header and the first record. The contig lengths it is given come from this same text.
    QCOMPARE(readAll(*source, 1000, error, header.size()), header);
    QVERIFY(source->narrowTo(filter, declaredContigLengths(header.constData(), size_t(header.size()))));
    QCOMPARE(header + readAll(*source, 1000, error), expected);
    QCOMPARE(error, 0);
    // The regions outlast a rewind: the second pass gives the header and the chosen records in one
    // go, without narrowTo being called again.
    QCOMPARE(source->rewind(), 0);
    QCOMPARE(readAll(*source, 1 << 16, error), expected);
    QCOMPARE(error, 0);
}

QTEST_GUILESS_MAIN(TestBcfSource)
#include "tst_bcfsource.moc"
