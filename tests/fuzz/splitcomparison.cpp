#include "splitcomparison.h"

#include "memoryfilesystem.h"
#include "referencesplitter.h"
#include "split.h"
#include "splittesting.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// Only one value of the first byte chooses a chunk that holds the whole input.
constexpr int defaultChunkSizeByte = 0xFF;
constexpr int smallChunkSizes = 64;
constexpr int gzipInputBit = 0x40;
constexpr int maxOpenSamplesChoices = 9; // 0 = the system's limit, then 1..8
const QByteArray inputPath = "/mem/in.vcf";
const QByteArray sampleDirectory = "/mem/in.vcf_samples";

// Keeps a difference readable: printable ASCII as is, every other byte escaped.
QString shown(const QByteArray &bytes)
{
    constexpr int shownBytes = 200;
    QString text;
    for (const char c : bytes.left(shownBytes)) {
        const auto b = static_cast<unsigned char>(c);
        text += b >= 0x20 && b < 0x7F ? QString(QChar(b)) : QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    if (bytes.size() > shownBytes)
        text += QStringLiteral("... (%1 bytes)").arg(bytes.size());
    return text;
}

QString shown(const QList<QByteArray> &list)
{
    QStringList texts;
    for (const QByteArray &bytes : list)
        texts.append(QLatin1Char('"') + shown(bytes) + QLatin1Char('"'));
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QList<QByteArray> utf8Messages(const QStringList &messages)
{
    QList<QByteArray> bytes;
    for (const QString &message : messages)
        bytes.append(message.toUtf8());
    return bytes;
}

QList<QByteArray> byteMessages(const std::vector<std::string> &messages)
{
    QList<QByteArray> bytes;
    for (const std::string &message : messages)
        bytes.append(QByteArray::fromStdString(message));
    return bytes;
}

qsizetype firstDifference(const QByteArray &a, const QByteArray &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype at = 0;
    while (at < common && a.at(at) == b.at(at))
        ++at;
    return at;
}

QString fileDifference(const QMap<QByteArray, QByteArray> &engine, const std::map<std::string, std::string> &reference)
{
    QMap<QByteArray, QByteArray> expected;
    for (const auto &[name, contents] : reference)
        expected.insert(QByteArray::fromStdString(name), QByteArray::fromStdString(contents));
    if (engine.keys() != expected.keys())
        return QStringLiteral("file names: engine %1, reference %2").arg(shown(engine.keys()), shown(expected.keys()));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QByteArray &written = engine.value(it.key());
        if (written != it.value()) {
            const qsizetype at = firstDifference(written, it.value());
            const qsizetype from = std::max<qsizetype>(0, at - 40);
            return QStringLiteral("file %1 (%2 and %3 bytes) differs at byte %4: engine \"%5\", reference \"%6\"")
                .arg(shown(it.key()))
                .arg(written.size())
                .arg(it.value().size())
                .arg(at)
                .arg(shown(written.mid(from)), shown(it.value().mid(from)));
        }
    }
    return QString();
}

// Nothing may be left open, and nothing may exist beyond the input and, after
// a run that got as far as the sample directory, that directory and its files.
QString leftoverDifference(const MemoryFileSystem &fileSystem, bool directoryExpected)
{
    if (fileSystem.openCount() != 0)
        return QStringLiteral("%1 files left open").arg(fileSystem.openCount());
    QSet<QByteArray> directories{"/mem"};
    if (directoryExpected)
        directories.insert(sampleDirectory);
    if (fileSystem.directories != directories)
        return QStringLiteral("directories: %1").arg(shown(fileSystem.directories.values()));
    for (const QByteArray &path : fileSystem.files.keys()) {
        if (path != inputPath && !path.startsWith(sampleDirectory + '/'))
            return QStringLiteral("stray file %1").arg(shown(path));
    }
    return QString();
}

// Compressed files by their plain names, decompressed; a file that is not
// whole BGZF keeps a name the reference never writes.
QMap<QByteArray, QByteArray> inflatedFiles(const QMap<QByteArray, QByteArray> &files)
{
    QMap<QByteArray, QByteArray> plain;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QByteArray text = inflateBgzf(it.value());
        if (it.key().endsWith(".vcf.gz") && !text.isNull())
            plain.insert(it.key().chopped(3), text);
        else
            plain.insert(it.key() + " (not whole BGZF)", it.value());
    }
    return plain;
}

// Two members, cut in the middle: wherever that falls, it must not show.
QByteArray gzipMembers(const QByteArray &data)
{
    const qsizetype half = data.size() / 2;
    return gzipped(data.left(half)) + gzipped(data.mid(half));
}

int settingByte(const QByteArray &bytes, int index)
{
    return index < bytes.size() ? static_cast<unsigned char>(bytes.at(index)) : 0;
}

// The engine's sizes as they stand to a file of the input's size: the
// default chunk and output buffers take it whole, as the defaults do with
// any small file, without setting up megabytes a run never touches. Small
// chunks get output buffers that lines overflow and read-ahead buffers that
// members cross. Each flush of a compressed file is a BGZF block, for which
// htslib sets up a compressor of a few hundred KiB: their buffers hold a few
// lines. A thread started per run costs more than a small input's whole
// split, and handing each small buffer over to the reader costs more again
// (fuzz_gzip reads ahead on a thread).
SplitLimits limitsFor(const SplitCase &splitCase)
{
    const size_t wholeInput = size_t(splitCase.input.size()) + 1;
    SplitLimits limits;
    limits.chunkSize = splitCase.chunkSize > 0 ? splitCase.chunkSize : wholeInput;
    limits.maxOpenSamples = splitCase.maxOpenSamples;
    limits.bufferSize = splitCase.chunkSize == 0 ? wholeInput
                                                 : (splitCase.compressed ? 64 : 3) * splitCase.chunkSize;
    limits.readAheadSize = 16 * limits.chunkSize;
    const bool large = wholeInput > (size_t(64) << 10);
    limits.threads = large ? 2 : 1;
    limits.readAheadFrom = large ? 1 : std::numeric_limits<qint64>::max();
    return limits;
}

} // namespace

SplitCase splitCaseFromBytes(const QByteArray &bytes)
{
    SplitCase splitCase;
    const int chunkByte = settingByte(bytes, 0);
    splitCase.chunkSize = chunkByte == defaultChunkSizeByte ? 0 : size_t(1 + chunkByte % smallChunkSizes);
    splitCase.gzipInput = chunkByte != defaultChunkSizeByte && (chunkByte & gzipInputBit);
    splitCase.maxOpenSamples = settingByte(bytes, 1) % maxOpenSamplesChoices;
    splitCase.compressed = settingByte(bytes, 1) / maxOpenSamplesChoices % 2 == 1;
    splitCase.input = bytes.mid(2);
    return splitCase;
}

QString differenceFromReference(const SplitCase &splitCase)
{
    // Text that starts like BCF is read as BCF, through htslib, which the
    // reference does not model; the BCF tests cover that path.
    if (splitCase.input.startsWith(QByteArray("BCF\x02", 4)))
        return QString();
    // Likewise a file that starts with gzip's magic is read as gzip, whatever
    // follows; fuzz_gzip compares that reading with zlib's.
    if (!splitCase.gzipInput && splitCase.input.startsWith("\x1f\x8b"))
        return QString();
    MemoryFileSystem fileSystem;
    const SplitLimits settings = limitsFor(splitCase);
    SplitRequest request;
    request.output.format = splitCase.compressed ? OutputFiles::Format::Compressed : OutputFiles::Format::Plain;
    request.output.index = OutputFiles::Index::None;
    const QByteArray engineInput = splitCase.gzipInput ? gzipMembers(splitCase.input) : splitCase.input;
    const QList<QByteArray> engineMessages = utf8Messages(messagesOf(runInMemory(fileSystem, engineInput, settings, request)));
    const ReferenceSplit reference = referenceSplit(splitCase.input.toStdString(), size_t(splitCase.maxOpenSamples));
    const QList<QByteArray> referenceMessages = byteMessages(reference.messages);

    if (engineMessages != referenceMessages) {
        return QStringLiteral("messages: engine %1, reference %2")
            .arg(shown(engineMessages), shown(referenceMessages));
    }
    if (fileSystem.files.value(inputPath) != engineInput)
        return QStringLiteral("the input was changed");
    const QMap<QByteArray, QByteArray> written = fileSystem.filesIn(sampleDirectory);
    const QString files = fileDifference(splitCase.compressed ? inflatedFiles(written) : written, reference.files);
    if (!files.isEmpty())
        return files;
    return leftoverDifference(fileSystem, !reference.files.empty());
}
