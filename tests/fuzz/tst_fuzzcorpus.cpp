// Every case of the fuzzer's corpus splits the same with the engine as with
// the reference splitter: with its own settings and with the smallest ones,
// the latter writing the other output format and reading the other input
// form (gzip or plain).

#include "splitcomparison.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestFuzzCorpus : public QObject
{
    Q_OBJECT

private slots:
    void hasSeedCases();
    void engineMatchesReference_data();
    void engineMatchesReference();
};

namespace {

QStringList corpusFiles()
{
    return QDir(QStringLiteral(OSTREL_FUZZ_CORPUS)).entryList(QDir::Files, QDir::Name);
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
        QTest::addRow("%s", qPrintable(name))
            << splitCase.input << int(splitCase.chunkSize) << splitCase.maxOpenSamples << splitCase.compressed
            << splitCase.gzipInput;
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

    const QString difference =
        differenceFromReference(SplitCase{size_t(chunkSize), maxOpenSamples, input, compressed, gzipInput});
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
