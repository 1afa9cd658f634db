/*
 * Tests the BGZF files the output code writes and the single blocks it compresses. The data-driven
 * test sends text through an OutputFile at several levels and write sizes, then checks the result
 * with bgzip, with two readers and by walking the block headers. The other test compresses one
 * block directly and compares it with htslib's. The inputs are generated the same way on every
 * run, so a failure can be repeated.
 */
#include "bgzfblock.h"
#include "filesystem.h"
#include "outputfile.h"
#include "splittesting.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <htslib/bgzf.h>

namespace {

// The lengths are given because these bytes contain zeros, at which a plain C string would end.
const QByteArray endOfFileBlock("\x1f\x8b\x08\x04\0\0\0\0\0\xff\x06\0BC\x02\0\x1b\0\x03\0\0\0\0\0\0\0\0\0", 28);
const QByteArray blockHeader("\x1f\x8b\x08\x04\0\0\0\0\0\xff\x06\0BC\x02\0", 16);

quint32 littleEndian(const QByteArray &bytes, qsizetype at, int size)
{
    quint32 value = 0;
    // Starts at the highest byte: 34 12 gives 0x12, then 0x1234. The quint8 cast keeps a negative
    // char from spreading its sign over the value. The caller must know that all `size` bytes
    // exist.
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator numbers(seed);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(numbers.bounded(256));
    return bytes;
}

QByteArray vcfLines(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "1\t" + QByteArray::number(1000 + 17 * i) + "\trs" + QByteArray::number(i) + "\tA\tG\t50\tPASS\tAF=0."
            + QByteArray::number(i % 97) + "\tGT:DP\t0|1:" + QByteArray::number(i * 7919 % 1000) + '\n';
    return text;
}

// Writes text through an OutputFile of level in writes of at most `piece`
// bytes; the file's bytes, or null.
QByteArray writtenFile(const QString &path, const QByteArray &text, int level, qsizetype piece)
{
    OutputFile file(FileSystem::real(), level);
    if (!file.create(QFile::encodeName(path), 1 << 20))
        return QByteArray();
    // An empty text makes no write at all, just create and finish. The last write is cut to what
    // remains.
    for (qsizetype at = 0; at < text.size(); at += piece) {
        if (!file.write(text.constData() + at, size_t(std::min(piece, text.size() - at))))
            return QByteArray();
    }
    // The file is read back only once finish() has succeeded, since the end of the output is not
    // complete before that.
    if (!file.finish())
        return QByteArray();
    QFile written(path);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

// Where each block's BSIZE says it ends, with what a block's header and
// trailer must hold; empty when one breaks BGZF's rules.
QList<qsizetype> blockEnds(const QByteArray &bytes)
{
    QList<qsizetype> ends;
    for (qsizetype at = 0; at < bytes.size();) {
        // No block may be shorter than the end-of-file block's 28 bytes here, which also keeps the
        // size field at offset 16 within the data.
        if (bytes.size() - at < 28 || bytes.mid(at, 16) != blockHeader)
            return {};
        // BSIZE holds the block's length less one, so a 28-byte block stores 27.
        const qsizetype size = qsizetype(littleEndian(bytes, at + 16, 2)) + 1;
        // The length is checked against the data before the trailer is read. The trailer's last
        // four bytes give the uncompressed size, which may not exceed what the writer puts in one
        // block.
        if (at + size > bytes.size() || littleEndian(bytes, at + size - 4, 4) > BGZF_BLOCK_SIZE)
            return {};
        at += size;
        ends.append(at);
    }
    return ends;
}

} // namespace

class BgzfBlocksTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot to get the rows, then runs the slot of the same name without "_data"
    // once for each.
    void blocksAreBgzfs_data();
    void blocksAreBgzfs();
    void levelOneIsTheNamedLibrarys();
};

void BgzfBlocksTest::blocksAreBgzfs_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("piece");  // bytes a write

    // Exactly one block's worth of text with its line end, so the rows below test a block filled
    // to the brim and the first bytes beyond it.
    const QByteArray fullLine = QByteArray(BGZF_BLOCK_SIZE - 1, 'A') + '\n';
    for (int level : {1, 0, 5}) {
        QTest::addRow("empty file, level %d", level) << QByteArray() << level << 1;
        QTest::addRow("one line end, level %d", level) << QByteArray("\n") << level << 1;
        QTest::addRow("a line filling a block, level %d", level) << fullLine << level << int(fullLine.size());
        QTest::addRow("a line filling a block, one more, level %d", level) << fullLine + "x\n" << level << 4096;
        // Random bytes do not shrink, so blocks come out at their largest; the 5 extra bytes force
        // a short block after three full ones.
        QTest::addRow("incompressible, level %d", level) << randomBytes(3 * BGZF_BLOCK_SIZE + 5, 1) << level << 100000;
        QTest::addRow("incompressible, small writes, level %d", level) << randomBytes(200000, 2) << level << 999;
        QTest::addRow("text over blocks, level %d", level) << vcfLines(8000) << level << 300;
        QTest::addRow("text in one write, level %d", level) << vcfLines(8000) << level << 1000000;
    }
}

// Every block well formed (at most 64 KB by its BSIZE), bgzip -t content, zlib and
// htslib reading back the text, one end-of-file block as the last.
void BgzfBlocksTest::blocksAreBgzfs()
{
    QFETCH(QByteArray, text);
    QFETCH(int, level);
    QFETCH(int, piece);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString path = directory.filePath("s.vcf.gz");
    const QByteArray bytes = writtenFile(path, text, level, piece);
    // Null means that writing failed, which is kept apart from a file with the wrong content.
    QVERIFY(!bytes.isNull());
    QCOMPARE(programOutput(BGZIP, {"-t", path}), QByteArray());
    const QByteArray inflated = inflateBgzf(bytes);
    QVERIFY(!inflated.isNull());
    QCOMPARE(inflated, text);
    const QByteArray read = readBgzfFile(QFile::encodeName(path));
    QVERIFY(!read.isNull());
    QCOMPARE(read, text);
    const QList<qsizetype> ends = blockEnds(bytes);
    QVERIFY(!ends.isEmpty());
    QCOMPARE(ends.last(), bytes.size());
    // The text's length divided by the block size, rounded up, plus the end-of-file block: 1 for
    // an empty text, 5 for three blocks and 5 bytes. It is a lower bound, as a writer may end
    // blocks early.
    QVERIFY(ends.size() >= (text.size() + BGZF_BLOCK_SIZE - 1) / BGZF_BLOCK_SIZE + 1);
    QCOMPARE(bytes.right(28), endOfFileBlock);
}

// --version names the library of level 1: where that is ISA-L its blocks
// are not libdeflate's (through bgzf_compress), elsewhere they are.
void BgzfBlocksTest::levelOneIsTheNamedLibrarys()
{
    // 2000 lines are more than a block holds, so the cut leaves exactly one full block, ending
    // within a line.
    const QByteArray text = vcfLines(2000).left(BGZF_BLOCK_SIZE);
    uint8_t ours[BGZF_MAX_BLOCK_SIZE];
    const size_t ourSize = compressBgzfBlock(ours, text.constData(), size_t(text.size()), 1);
    QVERIFY(ourSize > 0);
    uint8_t htslibs[BGZF_MAX_BLOCK_SIZE];
    // Goes in as the room in the buffer and comes back as the block's length, so it must be set
    // before the call.
    size_t htslibSize = sizeof htslibs;
    QCOMPARE(bgzf_compress(htslibs, &htslibSize, text.constData(), size_t(text.size()), 1), 0);
    const QByteArray ourBlock(reinterpret_cast<const char *>(ours), qsizetype(ourSize));
    const QByteArray htslibBlock(reinterpret_cast<const char *>(htslibs), qsizetype(htslibSize));
    // A lone block is not a whole BGZF file, so the end-of-file block is added before inflating.
    // This shows that our block is right whichever library made it.
    QCOMPARE(inflateBgzf(ourBlock + endOfFileBlock), text);
    // Compares two truths, so it also fails when ISA-L is named but the blocks are identical.
    QCOMPARE(ourBlock == htslibBlock, !QByteArray(levelOneDeflate()).startsWith("ISA-L "));
}

// Provides a main() that needs no display. The .moc include after it is required because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(BgzfBlocksTest)
#include "tst_bgzfblocks.moc"
