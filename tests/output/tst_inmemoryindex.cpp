/*
 * Checks the index that InMemoryIndex builds while a .vcf.gz is being written, mainly by comparing
 * it with the one tabix makes from the finished file. Fixtures of VCF lines go through
 * writeIndexed(), where TabixIntervals turns the leading columns into an interval and OutputFile
 * gets that interval with the line's length. Other tests feed InMemoryIndex made-up intervals and
 * offsets, to reach the .tbi position limit, the memory estimate and the shared budget. Those
 * offsets are virtual: the address of a compressed block shifted left by 16 bits, with the
 * position inside the uncompressed block in the low bits.
 */
#include "filesystem.h"
#include "inmemoryindex.h"
#include "outputfile.h"
#include "splittesting.h"
#include "tabixinterval.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>

struct Fixture
{
    QByteArray header;
    QList<QByteArray> lines;  // without line ends, each with one sample field
};
// Lets Qt Test carry a Fixture in a data column. The macro belongs at global scope, so the struct
// stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Fixture)

namespace {

const QByteArray columnLine = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\n";
// Built from columnLine, so it has to stay below it: globals of one file are initialised in the
// order of their definitions.
const QByteArray plainHeader = "##fileformat=VCFv4.2\n" + columnLine;

// Deterministic numbers for generated fixtures.
class Numbers
{
public:
    explicit Numbers(quint64 seed) : state(seed) {}
    quint64 next(quint64 bound)
    {
        // A linear congruential step, in which unsigned overflow supplies the modulus. The low
        // bits of such a generator repeat quickly, so the result is taken from the upper 31. The
        // bound must not be zero, and results stay below 2^31 however large it is.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (state >> 33) % bound;
    }

private:
    quint64 state;
};

QByteArray bases(Numbers &numbers, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "ACGT"[numbers.next(4)];
    return out;
}

// Lines over the given contigs, positions rising from `start`: SNVs, longer
// REFs, symbolic deletions with END= and sample fields of many lengths, so
// that lines end anywhere in a block, at its very end, or beyond it.
Fixture generated(const QByteArray &header, const QList<QByteArray> &contigs, int linesPerContig, qint64 start,
                  qint64 step, quint64 seed)
{
    Numbers numbers(seed);
    Fixture fixture{header, {}};
    for (const QByteArray &contig : contigs) {
        qint64 position = start;
        for (int i = 0; i < linesPerContig; ++i) {
            // The step can be 0, so neighbouring lines may share a position, but within a contig
            // positions do not fall. That keeps the lines in the sorted order tabix needs.
            position += qint64(numbers.next(quint64(step)));
            const QByteArray pos = QByteArray::number(position);
            QByteArray line;
            // Of the six draws, 0 gives a REF of 2 to 41 bases, 1 a symbolic deletion whose END
            // lies up to 99999 past POS, and the other four a single-base REF and ALT.
            switch (numbers.next(6)) {
            case 0:
                line = contig + '\t' + pos + "\t.\t" + bases(numbers, 2 + int(numbers.next(40))) + "\tA\t.\tPASS\tDP=3";
                break;
            case 1:
                line = contig + '\t' + pos + "\t.\tN\t<DEL>\t.\t.\tSVTYPE=DEL;END="
                    + QByteArray::number(position + qint64(numbers.next(100000))) + "\tGT";
                break;
            default:
                line = contig + '\t' + pos + "\trs" + QByteArray::number(i) + '\t' + bases(numbers, 1) + '\t'
                    + bases(numbers, 1) + "\t50\tPASS\tAF=0.5";
                break;
            }
            line += "\tGT:AD\t0|1:" + QByteArray(int(numbers.next(300)), '7');
            fixture.lines.append(line);
        }
    }
    return fixture;
}

// Lines where tabix reads INFO's END= in its own way.
Fixture endQuirks()
{
    // Kept in order of position, since tabix indexes sorted files only. The intervals expected for
    // such forms of END are spelled out in intervalIsTabixs_data().
    const char *text[] = {
        "1\t0\t.\tA\t<DEL>\t.\t.\tEND=50\tGT\t0/1",
        "1\t100\t.\tACGT\tA\t.\t.\t.\tGT\t0/1",
        "1\t100\t.\tA\t<DEL>\t.\t.\tSVTYPE=DEL;END=500\tGT\t0/1",
        "1\t150\t.\tA\t<DEL>\t.\t.\tEND=120\tGT\t0/1",
        "1\t200\t.\tN\t<INS>\t.\t.\tXEND=900\tGT\t0/1",
        "1\t300\t.\tN\t<DUP>\t.\t.\tEND=01000\tGT\t0/1",
        "1\t310\t.\tN\t<DUP>\t.\t.\tEND=0x200\tGT\t0/1",
        "1\t320\t.\tN\t<DUP>\t.\t.\tEND=.\tGT\t0/1",
        "1\t330\t.\tNN\t<DUP>\t.\t.\tSVEND=5;END=700\tGT\t0/1",
        "1\t340\t.\tNNNNNNNNNN\t<DEL>\t.\t.\tEND=345\tGT\t0/1",
        "1\t400\t.\t\tA\t.\t.\tEND=\tGT\t0/1",
    };
    Fixture fixture{plainHeader, {}};
    for (const char *line : text)
        fixture.lines.append(line);
    return fixture;
}

QByteArray readIndex(const QString &path)
{
    return readBgzfFile(QFile::encodeName(path));
}

// Returns what follows the ninth tab and sets prefixSize to the length before that tab. In the
// endQuirks() line with REF ACGT the ninth tab is at index 23, so prefixSize is 23 and the field
// is 0/1. A line needs nine tabs: after a search that finds none, the next one would start again
// at the front.
QByteArray sampleField(const QByteArray &line, qsizetype &prefixSize)
{
    qsizetype at = -1;
    for (int tab = 0; tab < 9; ++tab)
        at = line.indexOf('\t', at + 1);
    prefixSize = at;
    return line.mid(at + 1);
}

// Writes the fixture as a sample file is written: header on creation, lines
// appended in openings of `linesPerOpening` lines (all at once for 0).
bool writeIndexed(const QByteArray &path, const Fixture &fixture, int level, InMemoryIndex &index, size_t bufferSize,
                  int linesPerOpening, TabixIntervals &intervals)
{
    FileSystem &fileSystem = FileSystem::real();
    OutputFile file(fileSystem, level);
    if (!file.create(path, 0))
        return false;
    const FileState created = file.state();
    if (!file.write(fixture.header.constData(), size_t(fixture.header.size())) || !file.close())
        return false;
    // The extra round for i == 0 lets a fixture without lines still open the file for appending
    // and attach the index, which the header-only rows depend on. The size check below then leaves
    // the loop before a line is read.
    for (qsizetype i = 0; i < fixture.lines.size() || i == 0; ++i) {
        if (i == 0 || (linesPerOpening > 0 && i % linesPerOpening == 0)) {
            // With 777 lines per opening this runs at i = 0, 777, 1554 and so on, closing the
            // previous opening first. Each opening is given the state noted before the header was
            // written, and the index is attached again, so that one InMemoryIndex spans all the
            // openings.
            if ((i > 0 && !file.close()) || !file.openForAppend(path, created, bufferSize))
                return false;
            file.indexInto(&index);
        }
        if (i == fixture.lines.size())
            break;
        const QByteArray &line = fixture.lines.at(i);
        qsizetype prefixSize = 0;
        const QByteArray field = sampleField(line, prefixSize);
        TabixInterval interval;
        // The columns before the sample field hold all that the interval needs. One TabixIntervals
        // has to serve the whole file, because interval.contig is a number into its list of names.
        if (!intervals.read(line.constData(), size_t(prefixSize), interval))
            return false;
        const QByteArray sampleLine = line.left(prefixSize) + '\t' + field + '\n';
        if (!file.readyToIndex())
            return false;
        // The length counts the line end, so it equals the number of bytes written next. The index
        // is told of the line before those bytes are handed over.
        file.noteIndexedLine(size_t(sampleLine.size()), interval);
        if (!file.write(sampleLine.constData(), size_t(sampleLine.size())))
            return false;
    }
    return file.finish();
}

bool runTabix(const QStringList &arguments)
{
    QProcess tabix;
    tabix.start(QStringLiteral(TABIX), arguments);
    // The exit code means nothing after a crash, so the exit status is tested first. A tabix that
    // cannot start, or runs longer than two minutes, makes waitForFinished() return false.
    return tabix.waitForFinished(120000) && tabix.exitStatus() == QProcess::NormalExit && tabix.exitCode() == 0;
}

// Signed: what others free meanwhile may take the heap below an earlier figure.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // glibc counts large blocks that it maps separately in hblkhd and not in uordblks, so a big
    // array would go unseen without the second figure.
    return qint64(info.uordblks + info.hblkhd);
}

} // namespace

// Qt Test runs a slot that has a _data partner once for each row the partner adds, and QFETCH
// reads that row's columns by name. The two slots without a partner run once.
class InMemoryIndexTest : public QObject
{
    Q_OBJECT

private slots:
    void intervalIsTabixs_data();
    void intervalIsTabixs();
    void csiLevelsFollowTheHeader_data();
    void csiLevelsFollowTheHeader();
    void indexMatchesTabix_data();
    void indexMatchesTabix();
    void lineBeyondTbiFails();
    void estimateCoversMemory_data();
    void estimateCoversMemory();
    void budgetDefersWritersBeyondIt();
};

void InMemoryIndexTest::intervalIsTabixs_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<qint64>("beg");
    QTest::addColumn<qint64>("end");

    // Intervals are zero-based and half-open: POS 100 with REF A gives 99 to 100, and with REF
    // ACGT 99 to 103. An END above beg replaces the end taken from REF even when it is smaller, as
    // END=102 does below for eight bases that would reach 107.
    QTest::newRow("snv") << QByteArray("1\t100\t.\tA\tC\t.\t.\t.\tGT") << true << 99LL << 100LL;
    QTest::newRow("multi-base REF") << QByteArray("1\t100\t.\tACGT\tA\t.\t.\t.") << true << 99LL << 103LL;
    QTest::newRow("END past REF") << QByteArray("1\t100\t.\tA\t<DEL>\t.\t.\tEND=500") << true << 99LL << 500LL;
    QTest::newRow("END inside REF wins") << QByteArray("1\t100\t.\tACGTACGT\t<DEL>\t.\t.\tEND=102") << true << 99LL
                                         << 102LL;
    QTest::newRow("END after another key") << QByteArray("1\t100\t.\tA\t<DEL>\t.\t.\tSVTYPE=DEL;END=500") << true
                                           << 99LL << 500LL;
    QTest::newRow("END before POS ignored") << QByteArray("1\t150\t.\tA\t<DEL>\t.\t.\tEND=120") << true << 149LL
                                            << 150LL;
    // beg is 149 here, so an END equal to it would make the interval empty. The end comes from REF
    // instead: 149 + 1 = 150.
    QTest::newRow("END at start ignored") << QByteArray("1\t150\t.\tA\t<DEL>\t.\t.\tEND=149") << true << 149LL
                                          << 150LL;
    QTest::newRow("other key ending in END") << QByteArray("1\t200\t.\tN\t<INS>\t.\t.\tXEND=900") << true << 199LL
                                             << 200LL;
    // A leading 0 makes the number octal and 0x makes it hexadecimal, as in strtol() with base 0:
    // 01000 and 0x200 are both 512.
    QTest::newRow("END octal") << QByteArray("1\t300\t.\tN\t<DUP>\t.\t.\tEND=01000") << true << 299LL << 512LL;
    QTest::newRow("END hex") << QByteArray("1\t300\t.\tN\t<DUP>\t.\t.\tEND=0x200;X=1") << true << 299LL << 512LL;
    QTest::newRow("END missing value") << QByteArray("1\t320\t.\tN\t<DUP>\t.\t.\tEND=.") << true << 319LL << 320LL;
    QTest::newRow("END empty") << QByteArray("1\t320\t.\tNN\t<DUP>\t.\t.\tEND=") << true << 319LL << 321LL;
    QTest::newRow("END in FORMAT not read") << QByteArray("1\t320\t.\tN\t<DUP>\t.\t.\t.\tEND=900") << true << 319LL
                                            << 320LL;
    QTest::newRow("POS 0") << QByteArray("1\t0\t.\tA\tC\t.\t.\t.") << true << 0LL << 1LL;
    // An empty REF still counts as one base, so that the interval is not empty.
    QTest::newRow("empty REF") << QByteArray("1\t400\t.\t\tA\t.\t.\t.") << true << 399LL << 400LL;
    QTest::newRow("no INFO column") << QByteArray("1\t400\t.\tAC") << true << 399LL << 401LL;
    // In rows that do not parse, beg and end are mere fillers: the test returns before it compares
    // them.
    QTest::newRow("no POS column") << QByteArray("1") << false << 0LL << 0LL;
    QTest::newRow("POS not a number") << QByteArray("1\tx\t.\tA") << false << 0LL << 0LL;
}

void InMemoryIndexTest::intervalIsTabixs()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, parsed);
    QFETCH(qint64, beg);
    QFETCH(qint64, end);
    TabixIntervals intervals;
    TabixInterval interval;
    QCOMPARE(intervals.read(line.constData(), size_t(line.size()), interval), parsed);
    if (!parsed)
        return;
    QCOMPARE(interval.beg, beg);
    QCOMPARE(interval.end, end);
    // The first contig read gets number 0, which is also its place in contigNames().
    QCOMPARE(interval.contig, 0);
    QCOMPARE(intervals.contigNames(), std::vector<std::string>{"1"});
}

void InMemoryIndexTest::csiLevelsFollowTheHeader_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("levels");

    // With n levels above bins of 2^14 positions, a CSI index reaches 2^(14 + 3n): 2^32 for six
    // levels, 2^35 for seven, 2^38 for eight. Six is the least expected here, even where contigs
    // are short enough for fewer.
    QTest::newRow("no contig lines") << plainHeader << 6;
    QTest::newRow("short contigs") << QByteArray("##contig=<ID=1,length=248956422>\n") << 6;
    // The limit keeps 256 positions spare: 4294967040 + 256 is exactly 2^32 and fits six levels,
    // while one more base takes seven.
    QTest::newRow("just under 2^32") << QByteArray("##contig=<ID=1,length=4294967040>\n") << 6;
    QTest::newRow("just over") << QByteArray("##contig=<ID=1,length=4294967041>\n") << 7;
    // 40000000000 is above 2^35 = 34359738368, so seven levels are too few. The short contig after
    // it must not lower the result.
    QTest::newRow("longest decides") << QByteArray("##contig=<ID=1,length=40000000000>\n##contig=<ID=2,length=5>\n")
                                     << 8;
    QTest::newRow("spaces around =") << QByteArray("##contig=<ID=1,length = 5000000000>\n") << 7;
    QTest::newRow("not a contig line") << QByteArray("##other=<length=5000000000>\n") << 6;
}

void InMemoryIndexTest::csiLevelsFollowTheHeader()
{
    QFETCH(QByteArray, header);
    QFETCH(int, levels);
    QCOMPARE(tabixCsiLevels(header.constData(), size_t(header.size())), levels);
}

// Our index of our own .vcf.gz against the one tabix builds by reading it.
void InMemoryIndexTest::indexMatchesTabix_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<bool>("csi");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<int>("linesPerOpening");
    QTest::addColumn<int>("level");

    const QList<QByteArray> one{"1"};
    const QList<QByteArray> several{"1", "2", "X", "GL000192.1"};
    // Positions in a .tbi end at 2^29. Starting 1000 short of that makes the csi rows that use
    // this run across the limit.
    const qint64 pastTbi = (qint64(1) << 29) - 1000;
    // The second contig is longer than 2^32, so this header leads to seven levels where
    // plainHeader leads to six; the csi rows cover both.
    const QByteArray longContigs = "##fileformat=VCFv4.2\n##contig=<ID=1,length=3100000000>\n"
                                   "##contig=<ID=2,length=5000000000>\n"
        + columnLine;

    // Level 1 may go through another deflate library, whose blocks differ in size.
    for (int level : {6, 1}) {
        // Adds the level to the name in the second pass, so that no two rows share a name and a
        // failure shows which level it came from.
        const auto row = [level](const char *name) -> QTestData & {
            return level == 6 ? QTest::newRow(name) : QTest::addRow("%s, level %d", name, level);
        };
        row("END quirks") << endQuirks() << false << 4096 << 0 << level;
        row("END quirks, csi") << endQuirks() << true << 4096 << 0 << level;
        row("header only") << Fixture{plainHeader, {}} << false << 4096 << 0 << level;
        row("header only, csi") << Fixture{longContigs, {}} << true << 4096 << 0 << level;
        row("several contigs, small buffer") << generated(plainHeader, several, 3000, 1, 400, 1) << false << 4096
                                             << 0 << level;
        row("lines across blocks") << generated(plainHeader, several, 3000, 1, 400, 2) << false << 200000 << 0
                                   << level;
        row("reopened every 777 lines") << generated(plainHeader, several, 3000, 1, 400, 3) << false << 100000
                                        << 777 << level;
        row("reopened every line") << generated(plainHeader, one, 300, 1, 5000, 4) << false << 4096 << 1 << level;
        row("lines longer than the buffer") << generated(plainHeader, one, 200, 1, 100, 5) << false << 64 << 0
                                            << level;
        // estimateCoversMemory() also counts 65280 bytes to a block, so this buffer holds exactly
        // two full ones. The 40000 lines are written in eight openings.
        row("one contig, many bins") << generated(plainHeader, one, 40000, 1, 3000, 6) << false << 65280 * 2
                                     << 5000 << level;
        row("csi past 2^29") << generated(longContigs, {"1", "2"}, 5000, pastTbi, 200000, 7) << true << 200000
                             << 3000 << level;
        row("csi without contig lengths") << generated(plainHeader, several, 2000, pastTbi, 1000000, 8) << true
                                          << 4096 << 0 << level;
        row("csi asked for, short positions") << generated(plainHeader, several, 2000, 1, 400, 9) << true
                                              << 100000 << 0 << level;
    }
}

void InMemoryIndexTest::indexMatchesTabix()
{
    QFETCH(Fixture, fixture);
    QFETCH(bool, csi);
    QFETCH(int, bufferSize);
    QFETCH(int, linesPerOpening);
    QFETCH(int, level);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString path = directory.filePath(QStringLiteral("s.vcf.gz"));
    // A suffix of its own keeps our index apart from the one tabix writes beside the data file.
    const QString ours = path + QStringLiteral(".ours");
    const QString theirs = path + (csi ? QStringLiteral(".csi") : QStringLiteral(".tbi"));

    TabixIntervals intervals;
    InMemoryIndex index(csi ? InMemoryIndex::Format::Csi : InMemoryIndex::Format::Tbi,
                      tabixCsiLevels(fixture.header.constData(), size_t(fixture.header.size())));
    QVERIFY(writeIndexed(QFile::encodeName(path), fixture, level, index, size_t(bufferSize), linesPerOpening, intervals));
    QVERIFY(!index.failed());
    QVERIFY(index.save(QFile::encodeName(ours), intervals.contigNames()));

    QStringList arguments{QStringLiteral("-f"), QStringLiteral("-p"), QStringLiteral("vcf")};
    if (csi)
        arguments << QStringLiteral("-C");
    // Offsets in an index depend on where the compressed blocks lie, so tabix has to read the very
    // file that our index was built for, not a second copy written in another way.
    QVERIFY(runTabix(arguments << path));
    const QByteArray expected = readIndex(theirs);
    // Without this check, two empty results would pass as equal.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(readIndex(ours), expected);
}

// tabix refuses such a line for .tbi; so does the writer, and saves nothing.
void InMemoryIndexTest::lineBeyondTbiFails()
{
    InMemoryIndex index(InMemoryIndex::Format::Tbi, 6);
    // begin() takes the offset at which the first line starts, add() the one at which its line
    // ends: here two lines of 40 bytes each, in the block at address 1000.
    index.begin(uint64_t(1000) << 16);
    index.add(TabixInterval{0, 100, 101}, uint64_t(1000) << 16 | 40);
    QVERIFY(!index.failed());
    // beg is 2^29, the first zero-based position beyond .tbi. The line before was accepted, so the
    // failure is due to this one. finish() is still called afterwards, and save() has to return
    // false.
    index.add(TabixInterval{0, qint64(1) << 29, (qint64(1) << 29) + 1}, uint64_t(1000) << 16 | 80);
    QVERIFY(index.failed());
    index.finish(uint64_t(2000) << 16);
    QTemporaryDir directory;
    QVERIFY(!index.save(QFile::encodeName(directory.filePath(QStringLiteral("x.tbi"))), {"1"}));
}

void InMemoryIndexTest::estimateCoversMemory_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<qint64>("span");
    QTest::addColumn<int>("deletionEvery");

    // Spread evenly, 1800000 lines over 64000000 bases lie about 36 apart. The last column says
    // how often a line gets a longer interval: 20 means every twentieth, 0 none.
    QTest::newRow("chromosome 20 shape") << 1800000 << 64000000LL << 20;
    QTest::newRow("only SNVs") << 1800000 << 64000000LL << 0;
    QTest::newRow("long deletions often") << 1800000 << 64000000LL << 3;
    QTest::newRow("chromosome 1 span") << 1000000 << 249000000LL << 20;
    QTest::newRow("few lines") << 20000 << 64000000LL << 20;
}

// The estimate drives the budget: it must not fall short of what htslib
// holds, and should not waste the budget either.
void InMemoryIndexTest::estimateCoversMemory()
{
    QFETCH(int, lines);
    QFETCH(qint64, span);
    QFETCH(int, deletionEvery);
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    QSKIP("the heap figures are glibc malloc's, which a sanitizer build replaces");
#endif
#endif
    Numbers numbers(11);
    // Taken before the index exists, so that the difference measured later is what the index
    // holds.
    const qint64 before = heapInUse();
    size_t estimate = 0;
    {
        InMemoryIndex index(InMemoryIndex::Format::Tbi, 6);
        uint64_t address = 5000;
        uint64_t within = 0;
        index.begin(address << 16);
        for (int i = 0; i < lines; ++i) {
            const qint64 beg = qint64(double(i) * double(span) / lines);
            const qint64 length = deletionEvery > 0 && i % deletionEvery == 0 ? 1 + qint64(numbers.next(3000)) : 1;
            within += 150;
            // Each line adds 150 bytes of text and a block takes 65280, so the 436th line brings
            // within to 65400: it ends 120 bytes into the next block, whose address is 5000 + 9000
            // = 14000. within thus stays inside its 16 bits.
            if (within >= 65280) {
                within -= 65280;
                address += 9000;
            }
            index.add(TabixInterval{0, beg, beg + length}, address << 16 | within);
        }
        QVERIFY(!index.failed());
        // Measured while the index is alive and not yet finished, at its full load of lines.
        const qint64 used = heapInUse() - before;
        estimate = index.memoryEstimate();
        qInfo("%d lines over %lld bp: %lld bytes held, %zu estimated", lines, span, used, estimate);
        QVERIFY(qint64(estimate) >= used);
        QVERIFY(qint64(estimate) <= used * 2);
    }
    // The index was destroyed with the inner scope. Less than a tenth of its estimate may remain,
    // which shows that the memory is given back.
    QVERIFY(heapInUse() - before < qint64(estimate / 10));
}

void InMemoryIndexTest::budgetDefersWritersBeyondIt()
{
    const size_t oneIndex = 600 << 10;
    // Two and a half times oneIndex, 5 * 614400 / 2 = 1536000 bytes, for six writers. The budget
    // is declared before the writers so that it outlives them.
    IndexBudget budget(5 * oneIndex / 2);
    std::vector<InMemoryIndex> writers;
    // All writers are made before the first begin(), since a growing vector moves the elements it
    // already has.
    for (int i = 0; i < 6; ++i)
        writers.emplace_back(InMemoryIndex::Format::Tbi, 6, &budget);
    for (InMemoryIndex &writer : writers)
        writer.begin(uint64_t(100) << 16);
    // In step, as the files of one pass receive the same lines.
    for (int line = 0; line < 400000; ++line) {
        const qint64 beg = qint64(line) * 160;
        for (InMemoryIndex &writer : writers)
            writer.add(TabixInterval{0, beg, beg + 1}, uint64_t(100 + line / 400) << 16 | uint64_t(line % 400) * 100);
        // Checked after every line, as a limit exceeded only for a while would not show at the
        // end.
        QVERIFY(budget.reserved() <= 5 * oneIndex / 2);
    }
    int deferred = 0;
    size_t held = 0;
    for (InMemoryIndex &writer : writers) {
        deferred += writer.deferred() ? 1 : 0;
        held += writer.memoryEstimate();
        QVERIFY(!writer.failed());
        writer.finish(uint64_t(2000) << 16);
    }
    // Between one and three writers keep their index: the budget has to turn some away, but not
    // all of them.
    QVERIFY(deferred >= 3 && deferred < 6);
    QVERIFY(held <= budget.reserved());
    QTemporaryDir directory;
    for (size_t i = 0; i < writers.size(); ++i) {
        const QByteArray path = QFile::encodeName(directory.filePath(QString::number(i) + QStringLiteral(".tbi")));
        // Deferral is not a failure: failed() stays false, yet save() returns false. A caller
        // needs deferred() to tell why there is no index.
        QCOMPARE(writers[i].save(path, {"1"}), !writers[i].deferred());
    }
    // Destroying the writers must return all they reserved, including what deferred ones may have
    // held.
    writers.clear();
    QCOMPARE(budget.reserved(), size_t(0));
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(InMemoryIndexTest)
#include "tst_inmemoryindex.moc"
