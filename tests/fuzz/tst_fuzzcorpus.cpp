// Every case of the fuzzer's corpus splits the same with the engine as with
// the reference splitter: with its own settings and with the smallest ones,
// the latter writing the other output format and reading the other input
// form (gzip or plain). The cases of the part fuzzers' corpora pass their
// checks.

#include "gzipcomparison.h"
#include "headercomparison.h"
#include "indexedcomparison.h"
#include "regioncomparison.h"
#include "splitcomparison.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestFuzzCorpus : public QObject
{
    Q_OBJECT

private slots:
    // A count check on the main corpus alone; the part corpora get their own count check while
    // their rows are built.
    void hasSeedCases();
    void engineMatchesReference_data();
    void engineMatchesReference();
    void partsPassTheirChecks_data();
    void partsPassTheirChecks();
};

namespace {

// Plain files only, sorted by name, so the rows keep the same order from run to run. A folder that
// does not exist gives an empty list, not an error.
QStringList corpusFiles()
{
    return QDir(QStringLiteral(OSTREL_FUZZ_CORPUS)).entryList(QDir::Files, QDir::Name);
}

using PartCheck = QString (*)(const QByteArray &);

// Each part fuzzer's corpus folder (corpus-TARGET) and its check.
const QMap<QString, PartCheck> &partChecks()
{
    static const QMap<QString, PartCheck> checks{
        {QStringLiteral("gzip"), gzipDifference},
        {QStringLiteral("header"), headerDifference},
        {QStringLiteral("regions"), selectionDifference},
        {QStringLiteral("indexed"), indexedDifference},
    };
    return checks;
}

} // namespace

void TestFuzzCorpus::hasSeedCases()
{
    QVERIFY2(corpusFiles().size() >= 10, OSTREL_FUZZ_CORPUS);
}

void TestFuzzCorpus::engineMatchesReference_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<int>("maxOpenSamples");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<bool>("gzipInput");

    for (const QString &name : corpusFiles()) {
        QFile file(QDir(QStringLiteral(OSTREL_FUZZ_CORPUS)).filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const SplitCase splitCase = splitCaseFromBytes(file.readAll());
        // The settings come from the file's first two bytes. With 0x45 0x0A, the chunk size is 1 +
        // 69 % 64 = 6 and bit 0x40 asks for gzip input; 10 % 9 = 1 file may be open, and 10 / 9 =
        // 1 is odd, so the output is compressed.
        QTest::addRow("%s", qPrintable(name))
            << splitCase.input << int(splitCase.chunkSize) << splitCase.maxOpenSamples << splitCase.compressed
            << splitCase.gzipInput;
        // Negating both flags takes each file through both output formats and both input forms,
        // whatever its setting bytes say.
        QTest::addRow("%s, 1-byte chunks, one file open, other formats", qPrintable(name))
            << splitCase.input << 1 << 1 << !splitCase.compressed << !splitCase.gzipInput;
    }
}

void TestFuzzCorpus::engineMatchesReference()
{
    QFETCH(QByteArray, input);
    QFETCH(int, chunkSize);
    QFETCH(int, maxOpenSamples);
    QFETCH(bool, compressed);
    QFETCH(bool, gzipInput);

    // The braces fill SplitCase by position, so the order must follow its member declarations.
    // Swapping the last two would still compile, as both are bool.
    const QString difference =
        differenceFromReference(SplitCase{size_t(chunkSize), maxOpenSamples, input, compressed, gzipInput});
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestFuzzCorpus::partsPassTheirChecks_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("bytes");

    for (const QString &part : partChecks().keys()) {
        // The macro must be a string literal, since it is joined to "/corpus-" at compile time.
        const QDir corpus(QStringLiteral(OSTREL_FUZZ_CORPORA "/corpus-") + part);
        const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
        // A missing or nearly empty folder fails here instead of quietly adding few rows or none.
        QVERIFY2(names.size() >= 5, qPrintable(corpus.path()));
        for (const QString &name : names) {
            QFile file(corpus.filePath(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            QTest::addRow("%s/%s", qPrintable(part), qPrintable(name)) << part << file.readAll();
        }
    }
}

void TestFuzzCorpus::partsPassTheirChecks()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, bytes);

    // The part is a key of this same map, so the lookup finds a function. An unknown name would
    // give a null pointer, and calling it would be undefined.
    const QString difference = partChecks().value(part)(bytes);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
