// Compressed input: every gzip form splits exactly as the plain file does,
// and damage fails the run.

#include "memoryfilesystem.h"
#include "split.h"
#include "splittesting.h"

#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <htslib/bgzf.h>
#include <zlib.h>

namespace {

// Members cut at odd places (inside a line, a CRLF or a UTF-16 unit), with
// empty members among them.
QByteArray gzipMembers(const QByteArray &data)
{
    // The `| 1` binds after the division and makes the cut odd: 12 bytes give 4, then 5, so the
    // pieces are 0 to 5, 5 to 10 and 10 to 12. In UTF-16 text the first cut thus falls inside a
    // two-byte unit.
    const qsizetype third = data.size() / 3 | 1;
    return gzipped(QByteArray()) + gzipped(data.left(third)) + gzipped(data.mid(third, third)) + gzipped(QByteArray())
        + gzipped(data.mid(2 * third));
}

// As htslib writes it, end-of-file block included.
QByteArray bgzf(const QByteArray &data)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("data.gz")));
    BGZF *file = bgzf_open(path.constData(), "w");
    if (!file)
        return {};
    // A short or failed write does not return at once, because the handle must still be closed.
    // The result of bgzf_close() counts as well: it writes out what is still buffered and the
    // end-of-file block.
    const bool written = bgzf_write(file, data.constData(), size_t(data.size())) == data.size();
    if (bgzf_close(file) != 0 || !written)
        return {};
    QFile result(QFile::decodeName(path));
    return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

// The array comes by value, so the caller's data stays whole for its other rows. XOR with a value
// other than 0 changes the byte whatever it was; `at` must lie inside the array.
QByteArray withByteFlipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = char(bytes.at(at) ^ 0x55);
    return bytes;
}

// CRLF lines, a header line longer than a BGZF block and non-ASCII text, as UTF-16.
QByteArray utf16WithLongLine()
{
    // The note line has 100007 characters, or 200014 bytes in UTF-16. A BGZF block holds at most
    // 64 KiB of text, so the line reaches over at least four blocks.
    const QByteArray vcf = makeVcf({"A", "B", "C"}, 200).replace("##source=test\n",
                                                                   "##note=" + QByteArray(100000, 'n') + "\n");
    // The second character put in for PASS needs two UTF-16 units, so a read can end between its
    // halves. Line ends change while this is still text, so CR and LF each become a full unit.
    const QString text = QString::fromUtf8(vcf).replace(QStringLiteral("PASS"), QString::fromUtf8("P\xc3\xa9\xf0\x9d\x84\x9e"))
                             .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

// One way of reading the same input. The sizes are cast to size_t for SplitLimits, so they must
// not be negative.
struct Layout
{
    int chunkSize;
    int maxOpenSamples;
    int readAheadSize;
    qint64 readAheadFrom;  // 1: on a thread whatever the size
};

const QByteArray inputPath = "/mem/in.vcf";

} // namespace

// QtTest runs a slot ending in `_data` first, then its partner once for each row. QFETCH finds a
// column by name and type, so both slots must be changed together.
class TestSplitInput : public QObject
{
    Q_OBJECT

private slots:
    void splitsLikePlainInput_data();
    void splitsLikePlainInput();
    void failsOnDamagedInput_data();
    void failsOnDamagedInput();
    void splitsFileFromBgzip();
};

void TestSplitInput::splitsLikePlainInput_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("compressed");
    QTest::addColumn<RunFacts>("outcome");

    // Each input gives three rows, one for each compressed form, and its expected outcome is that
    // of the plain text.
    const struct
    {
        const char *name;
        QByteArray vcf;
        RunFacts outcome;
    } inputs[] = {
        {"12 samples", makeVcf(sampleNames(12), 400), doneFacts(12)},
        {"UTF-16, CRLF, 100 KB line", utf16WithLongLine(), doneFacts(3)},
        {"UTF-8 mark, no final LF", "\xef\xbb\xbf" + makeVcf({"A", "B", "C"}, 50).chopped(1), doneFacts(3)},
        // Read only up to its column line, so the source goes while its thread is busy.
        {"one sample, 7 MB", makeVcf({"A"}, 150000), failedFacts(Failure::Kind::TooFewSamples)},
    };
    for (const auto &input : inputs) {
        const QByteArray blocked = bgzf(input.vcf);
        QTest::addRow("%s, BGZF", input.name) << input.vcf << blocked << input.outcome;
        QTest::addRow("%s, gzip", input.name) << input.vcf << gzipped(input.vcf) << input.outcome;
        QTest::addRow("%s, gzip members", input.name) << input.vcf << gzipMembers(input.vcf) << input.outcome;
    }
}

// Whatever the form and however it is read (tiny reads, small read-ahead
// buffers that blocks and members cross, filled on a thread or as read,
// passes over sample groups), the files are those of the plain input.
void TestSplitInput::splitsLikePlainInput()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, compressed);
    QFETCH(RunFacts, outcome);

    // bgzf() returns an empty array when it fails. Without this check such a row would split an
    // empty input instead of a compressed one.
    QVERIFY(compressed.startsWith("\x1f\x8b"));
    MemoryFileSystem reference;
    const RunFacts referenceFacts = factsOf(runInMemory(reference, plain, SplitLimits()));
    QCOMPARE(referenceFacts, outcome);
    const auto referenceFiles = reference.filesIn("/mem/in.vcf_samples");

    // The last three layouts repeat the first three with readAheadFrom at 0, which decompresses as
    // the data is read and not on a thread. One-byte reads cut through every line end and
    // multi-byte character.
    const Layout layouts[] = {{1, 0, 0, 1}, {3, 5, 1000, 1}, {4096, 1, 61, 1}, {0, 2, 0, 1},
                              {1, 0, 0, 0}, {3, 5, 1000, 0}, {4096, 1, 61, 0}};
    for (const Layout &layout : layouts) {
        // A new file system for each layout, so files left by one cannot pass for the output of
        // the next.
        MemoryFileSystem fileSystem;
        SplitLimits settings;
        settings.chunkSize = size_t(layout.chunkSize);
        settings.maxOpenSamples = layout.maxOpenSamples;
        settings.readAheadSize = size_t(layout.readAheadSize);
        settings.readAheadFrom = layout.readAheadFrom;
        const QString context = QStringLiteral("chunk %1, group %2, read-ahead %3 from %4")
                                    .arg(layout.chunkSize)
                                    .arg(layout.maxOpenSamples)
                                    .arg(layout.readAheadSize)
                                    .arg(layout.readAheadFrom);
        // Plain output is asked for because a compressed input would otherwise give compressed
        // files, which could not be compared with the reference byte by byte.
        QVERIFY2(factsOf(runInMemory(fileSystem, compressed, settings, plainOutput())) == referenceFacts,
                 qPrintable(context));
        QVERIFY2(fileSystem.filesIn("/mem/in.vcf_samples") == referenceFiles, qPrintable(context));
        QVERIFY2(fileSystem.openCount() == 0, qPrintable(context));
    }
}

void TestSplitInput::failsOnDamagedInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("failingRead");
    QTest::addColumn<int>("throwingRead");
    QTest::addColumn<int>("failure");  // Failure::Kind
    QTest::addColumn<int>("code");     // a ReadInput failure's

    const QByteArray vcf = makeVcf(sampleNames(3), 3000);
    // `plain` is a single gzip member here, as against the many blocks of `blocked`; the
    // uncompressed text is `vcf`.
    const QByteArray plain = gzipped(vcf);
    const QByteArray blocked = bgzf(vcf);
    const int read = int(Failure::Kind::ReadInput);
    const int corrupt = CompressedDataCorrupt;
    const int truncated = CompressedDataTruncated;
    const int after = DataAfterCompressedData;
    const int insideLine = InputEndsInsideLine;
    // The last line loses its LF and its last sample's field.
    const QByteArray cutLine = vcf.chopped(8);

    QTest::newRow("BGZF cut inside a block") << blocked.left(blocked.size() / 2) << 0 << 0 << read << truncated;
    // Every member a BGZF block, the last not the empty end-of-file block.
    QTest::newRow("BGZF without its end-of-file block") << blocked.chopped(28) << 0 << 0 << read << truncated;
    // A gzip trailer has four bytes of CRC and four of length. Without the last five, all the
    // deflate data is there but only three bytes of the CRC, so the text comes out whole and the
    // run must still fail.
    QTest::newRow("gzip cut before its trailer") << plain.chopped(5) << 0 << 0 << read << truncated;
    QTest::newRow("gzip header only") << plain.left(10) << 0 << 0 << read << truncated;
    // A lone 0x1f may be the start of another member's magic, so this counts as cut short. Two of
    // them, as in a row below, cannot be a magic and count as foreign data.
    QTest::newRow("first byte of a further member") << plain + "\x1f" << 0 << 0 << read << truncated;
    QTest::newRow("flipped byte in the deflate data") << withByteFlipped(plain, plain.size() / 2) << 0 << 0 << read << corrupt;
    QTest::newRow("flipped byte in a BGZF block") << withByteFlipped(blocked, blocked.size() / 2) << 0 << 0 << read << corrupt;
    // Eight bytes from the end is the first byte of the CRC; the last byte, in the next row,
    // belongs to the length.
    QTest::newRow("bad CRC") << withByteFlipped(plain, plain.size() - 8) << 0 << 0 << read << corrupt;
    QTest::newRow("bad length") << withByteFlipped(plain, plain.size() - 1) << 0 << 0 << read << corrupt;
    // Byte 2 of a gzip header names the method. Deflate is 8, and flipping makes it 0x5d.
    QTest::newRow("unknown compression method") << withByteFlipped(plain, 2) << 0 << 0 << read << corrupt;
    QTest::newRow("garbage after the data") << blocked + "garbage\n" << 0 << 0 << read << after;
    // The byte is built with a count, since a "\0" literal would be appended as an empty C string.
    QTest::newRow("a zero byte after the data") << plain + QByteArray(1, '\0') << 0 << 0 << read << after;
    QTest::newRow("magic then garbage after the data") << plain + "\x1f\x1f" << 0 << 0 << read << after;
    QTest::newRow("plain text cut inside its last line") << cutLine << 0 << 0 << read << insideLine;
    QTest::newRow("gzip whose text ends inside a line") << gzipped(cutLine) << 0 << 0 << read << insideLine;
    QTest::newRow("BGZF whose text ends inside a line") << bgzf(cutLine) << 0 << 0 << read << insideLine;
    QTest::newRow("the file cannot be read") << blocked << 2 << 0 << read << EIO;
    QTest::newRow("memory runs out while decompressing") << blocked << 0 << 2 << int(Failure::Kind::OutOfMemory) << 0;
}

void TestSplitInput::failsOnDamagedInput()
{
    QFETCH(QByteArray, input);
    QFETCH(int, failingRead);
    QFETCH(int, throwingRead);
    QFETCH(int, failure);
    QFETCH(int, code);

    // In one pass and in several; decompressed ahead on a thread, and as read.
    for (const auto &[maxOpenSamples, readAheadFrom] : {std::pair{0, 1}, {1, 1}, {0, 0}, {1, 0}}) {
        MemoryFileSystem fileSystem;
        fileSystem.failingRead = failingRead;
        fileSystem.readError = EIO;
        fileSystem.throwingRead = throwingRead;
        SplitLimits settings;
        settings.chunkSize = 1024;
        settings.maxOpenSamples = maxOpenSamples;
        settings.readAheadFrom = readAheadFrom;
        const SplitOutcome outcome = runInMemory(fileSystem, input, settings).outcome;

        QCOMPARE(outcome.status, SplitOutcome::Status::Failed);
        QCOMPARE(int(outcome.failure.kind), failure);
        // Nearly all rows fail as ReadInput, so it is the code that tells cut, corrupt and
        // trailing data apart.
        QCOMPARE(outcome.failure.code, code);
        // Damage may show only at the end of the input, after sample files were written. The run
        // must then remove them and their directory, leaving just the input.
        QCOMPARE(fileSystem.files.keys(), QByteArrayList({inputPath}));
        QCOMPARE(fileSystem.directories.values(), QByteArrayList({"/mem"}));
        QCOMPARE(fileSystem.openCount(), 0);
    }
}

// The real file system's output: by default the files are compressed, with
// an index, as the input is.
void TestSplitInput::splitsFileFromBgzip()
{
    QTemporaryDir dir;
    const QByteArray vcf = makeVcf(sampleNames(4), 60000);
    writeFile(dir.filePath("in.vcf"), vcf);
    QProcess bgzip;
    bgzip.setStandardOutputFile(dir.filePath("in.vcf.gz"));
    // `-c` writes to standard output and keeps in.vcf, which the plain run below still needs.
    bgzip.start(QStringLiteral(BGZIP), {QStringLiteral("-c"), dir.filePath("in.vcf")});
    QVERIFY2(bgzip.waitForFinished(60000), qPrintable(bgzip.errorString()));
    QCOMPARE(bgzip.exitCode(), 0);

    const RunRecord plainRun = splitOnDisk(dir.filePath("in.vcf"));
    const RunRecord run = splitOnDisk(dir.filePath("in.vcf.gz"));

    QCOMPARE(run.outcome.status, SplitOutcome::Status::Done);
    QCOMPARE(factsOf(run), factsOf(plainRun));
    const FileContents plainFiles = readDirectory(dir.filePath("in.vcf_samples"));
    const FileContents files = readDirectory(dir.filePath("in.vcf.gz_samples"));
    QCOMPARE(plainFiles.size(), 4);
    // Four samples give eight files: a .vcf.gz and a .tbi for each.
    QCOMPARE(files.size(), 2 * plainFiles.size());
    for (auto it = plainFiles.cbegin(); it != plainFiles.cend(); ++it) {
        QCOMPARE(inflateBgzf(files.value(it.key() + ".gz")), it.value());
        QVERIFY(files.contains(it.key() + ".gz.tbi"));
    }
}

QTEST_GUILESS_MAIN(TestSplitInput)
#include "tst_splitinput.moc"
