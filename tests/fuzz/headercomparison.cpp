#include "headercomparison.h"

#include "memoryfilesystem.h"
#include "splitjob.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

constexpr int defaultChunkSizeByte = 0xFF;
constexpr int smallChunkSizes = 64;
constexpr int fixedColumns = 9;
const QByteArray inputPath = "/mem/in.vcf";
const QByteArray sampleDirectory = "/mem/in.vcf_samples";
const QByteArray columnPrefix = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\t";

struct Header
{
    bool found = false;
    QByteArray block;
    QList<QByteArray> names;
};

bool startsWithWideMark(const QByteArray &text)
{
    return text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF") || text.startsWith(QByteArray("\0\0\xFE\xFF", 4));
}

// The reading the engine must agree with, for text without a UTF-16 or
// UTF-32 byte-order mark.
Header referenceHeader(QByteArray text)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    text.replace('\r', QByteArray());
    Header header;
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("#C")) {
            header.found = true;
            header.names = line.split('\t').mid(fixedColumns);
            break;
        }
        header.block += line + '\n';
    }
    if (header.block.isEmpty() || !header.found)
        header.block = "\n";
    return header;
}

struct EngineRun
{
    QStringList messages;
    QStringList details;
    QMap<QByteArray, QByteArray> files;
    int openCount = 0;
    bool onlyInputLeft = false;
};

EngineRun runEngine(const HeaderCase &headerCase)
{
    MemoryFileSystem fileSystem;
    fileSystem.files.insert(inputPath, headerCase.text);
    SplitSettings settings;
    settings.fileSystem = &fileSystem;
    settings.chunkSize = headerCase.chunkSize;
    settings.maxOpenSamples = 1 << 16;
    settings.bufferSize = 4096;
    // No regions: no data line is written, so each file is its header.
    SplitOptions options;
    options.format = SplitOptions::Format::Plain;
    options.index = SplitOptions::Index::None;
    options.selectRegions = true;
    EngineRun run;
    SplitReport report;
    report.message = [&run](const QString &message) { run.messages.append(message); };
    report.failureDetail = [&run](const QString &detail) { run.details.append(detail); };
    report.stopRequested = [] { return false; };
    splitVcf(inputPath, QByteArray(), report, options, settings);
    run.files = fileSystem.filesIn(sampleDirectory);
    run.openCount = fileSystem.openCount();
    run.onlyInputLeft = fileSystem.files.keys() == QList<QByteArray>{inputPath};
    return run;
}

// The names the sample files show, each checked to hold the block and one column line.
std::optional<QList<QByteArray>> namesInFiles(const QMap<QByteArray, QByteArray> &files, const QByteArray &block,
                                              QString &difference)
{
    QList<QByteArray> names;
    const QByteArray start = block + columnPrefix;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QByteArray &contents = it.value();
        if (!contents.startsWith(start) || !contents.endsWith('\n') || contents.count('\n') != block.count('\n') + 1) {
            difference = QStringLiteral("file %1 is not the block and one column line: \"%2\"")
                             .arg(QString::fromUtf8(it.key()), QString::fromUtf8(contents.left(200).toPercentEncoding()));
            return std::nullopt;
        }
        names.append(contents.mid(start.size()).chopped(1));
    }
    return names;
}

QString shownNames(const QList<QByteArray> &names)
{
    QStringList shown;
    for (const QByteArray &name : names)
        shown.append(QString::fromLatin1(name.toPercentEncoding()));
    return QLatin1Char('[') + shown.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString compareWithReference(const EngineRun &run, const Header &header)
{
    const QString joined = run.messages.join(QLatin1Char('|')) + QLatin1Char('|') + run.details.join(QLatin1Char('|'));
    if (!header.found) {
        return joined.contains(QStringLiteral("no line starts with #C"))
            ? QString()
            : QStringLiteral("no column line, but the engine says: %1").arg(joined);
    }
    if (header.names.size() < 2) {
        const QString expected = QStringLiteral("names %1 sample(s)").arg(header.names.size());
        return joined.contains(expected) ? QString()
                                         : QStringLiteral("expected \"%1\", the engine says: %2").arg(expected, joined);
    }
    if (!run.messages.contains(QStringLiteral("Processing %1 samples").arg(header.names.size()))
        || run.messages.last() != QStringLiteral("Done"))
        return QStringLiteral("%1 samples expected, the engine says: %2").arg(header.names.size()).arg(joined);
    QString difference;
    const std::optional<QList<QByteArray>> found = namesInFiles(run.files, header.block, difference);
    if (!found)
        return difference;
    QList<QByteArray> engineNames = *found;
    QList<QByteArray> referenceNames = header.names;
    std::sort(engineNames.begin(), engineNames.end());
    std::sort(referenceNames.begin(), referenceNames.end());
    if (engineNames != referenceNames)
        return QStringLiteral("names: engine %1, reference %2").arg(shownNames(engineNames), shownNames(referenceNames));
    return QString();
}

} // namespace

HeaderCase headerCaseFromBytes(const QByteArray &bytes)
{
    HeaderCase headerCase;
    const int chunkByte = bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes.at(0));
    headerCase.chunkSize = chunkByte == defaultChunkSizeByte ? 0 : size_t(1 + chunkByte % smallChunkSizes);
    headerCase.text = bytes.mid(1);
    return headerCase;
}

QString headerDifference(const HeaderCase &headerCase)
{
    const EngineRun run = runEngine(headerCase);
    if (run.messages.isEmpty())
        return QStringLiteral("the engine said nothing");
    if (run.openCount != 0)
        return QStringLiteral("%1 files left open").arg(run.openCount);
    const bool done = run.messages.last() == QStringLiteral("Done");
    if (!done && !run.onlyInputLeft)
        return QStringLiteral("a failed run left files behind: %1").arg(run.messages.join(QLatin1Char('|')));
    if (startsWithWideMark(headerCase.text))
        return QString();
    return compareWithReference(run, referenceHeader(headerCase.text));
}

QString headerDifference(const QByteArray &bytes)
{
    return headerDifference(headerCaseFromBytes(bytes));
}
