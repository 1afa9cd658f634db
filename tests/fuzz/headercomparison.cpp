/*
 * Checks the engine's header reader by parsing the same text a second, much simpler way. Fuzz
 * bytes become a HeaderCase, its text goes into an in-memory file system, and openSource,
 * LineReader and readHeader take it from there in chunks of the chosen size. The result is then
 * compared with referenceHeader piece by piece, unless the text is of a kind the reference does
 * not model. An empty string means agreement, so any text returned is a finding.
 */
#include "headercomparison.h"

#include "header.h"
#include "linereader.h"
#include "memoryfilesystem.h"
#include "inputopener.h"

#include <QStringList>

#include <cstring>

namespace {

// Reserving this value loses no chunk size: 1 + 255 % 64 would be 64, which byte 63 gives as well.
constexpr int defaultChunkSizeByte = 0xFF;
constexpr int smallChunkSizes = 64;
constexpr int fixedColumns = 9;
const QByteArray inputPath = "/mem/in.vcf";

struct Header
{
    bool found = false;
    qint64 lines = 0; // before the column line
    QByteArray block;
    QList<QByteArray> names;
};

bool startsWithWideMark(const QByteArray &text)
{
    // UTF-32's little-endian mark begins with FF FE, so the first test covers it too. The
    // big-endian one needs its length given, as its leading zeros would end a plain C string.
    return text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF") || text.startsWith(QByteArray("\0\0\xFE\xFF", 4));
}

// The reading the engine must agree with, for text without a UTF-16 or
// UTF-32 byte-order mark.
Header referenceHeader(QByteArray text)
{
    // The mark has to go before the split, or a column line at the very start would not begin with
    // "#C".
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    // Carriage returns go wherever they stand, not just before a line feed: "a\rb\r\n" is read as
    // "ab\n".
    text.replace('\r', QByteArray());
    Header header;
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("#C")) {
            header.found = true;
            // With nine fields or fewer this leaves an empty list, which still counts as a found
            // column line.
            header.names = line.split('\t').mid(fixedColumns);
            break;
        }
        header.block += line + '\n';
        ++header.lines;
    }
    // Each line adds at least its '\n', so the block is empty only when the column line comes
    // first. The block is then "\n" while the line count stays 0.
    if (header.block.isEmpty())
        header.block = "\n";
    return header;
}

QString shown(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.left(200).toPercentEncoding());
}

QString shownNames(const QList<QByteArray> &names)
{
    QStringList texts;
    for (const QByteArray &name : names)
        texts.append(shown(name));
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString compareWithReference(bool found, const HeaderReader &engine, const Header &reference)
{
    // This comes first because the other fields matter only when both sides found a column line.
    // Without one the reference has taken every piece of the split into its block, even the empty
    // one after a final '\n'.
    if (found != reference.found)
        return QStringLiteral("column line found: engine %1, reference %2").arg(found).arg(reference.found);
    if (!found)
        return QString();
    if (engine.block() != reference.block)
        return QStringLiteral("block: engine \"%1\", reference \"%2\"").arg(shown(engine.block()), shown(reference.block));
    if (engine.lineCount() != reference.lines)
        return QStringLiteral("header lines: engine %1, reference %2").arg(engine.lineCount()).arg(reference.lines);
    if (engine.sampleNames() != reference.names)
        return QStringLiteral("names: engine %1, reference %2")
            .arg(shownNames(engine.sampleNames()), shownNames(reference.names));
    return QString();
}

// Text that starts like gzip is inflated first (and BCF, which starts that way
// too, is read through htslib): the reference models neither, and the gzip
// fuzzer checks the inflating. For such text only a crash or a leak counts.
bool isDecodedFirst(const QByteArray &text)
{
    return text.startsWith("\x1f\x8b") || text.startsWith(QByteArray("BCF\x02", 4));
}

} // namespace

HeaderCase headerCaseFromBytes(const QByteArray &bytes)
{
    HeaderCase headerCase;
    const int chunkByte = bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes.at(0));
    // Bytes 0 and 64 both give chunks of 1 byte, byte 63 gives 64.
    headerCase.chunkSize = chunkByte == defaultChunkSizeByte ? 0 : size_t(1 + chunkByte % smallChunkSizes);
    headerCase.text = bytes.mid(1);
    return headerCase;
}

QString headerDifference(const HeaderCase &headerCase)
{
    MemoryFileSystem fileSystem;
    fileSystem.files.insert(inputPath, headerCase.text);
    QString difference;
    {
        // The inner scope destroys the reader and the source it took over before openCount() is
        // asked below. The chunk of text size plus one is never 0, even for an empty text.
        SourceOpening opening = openSource(fileSystem, inputPath, StopCheck());
        if (!opening.source)
            return QStringLiteral("the engine could not open the text: %1").arg(QString::fromLocal8Bit(std::strerror(opening.failure)));
        // As for the split fuzzer, the default is a chunk that takes the whole text.
        LineReader input(std::move(opening.source), headerCase.chunkSize ? headerCase.chunkSize : size_t(headerCase.text.size()) + 1);
        HeaderReader header;
        const bool found = readHeader(input, header);
        if (!isDecodedFirst(headerCase.text)) {
            // A failed read is reported as such, since comparing a header cut short would only
            // hide the cause.
            if (input.failed())
                return QStringLiteral("reading failed with code %1").arg(input.errorCode());
            if (!startsWithWideMark(headerCase.text))
                difference = compareWithReference(found, header, referenceHeader(headerCase.text));
        }
    }
    // A difference in content takes precedence over a file left open.
    if (difference.isEmpty() && fileSystem.openCount() != 0)
        return QStringLiteral("%1 files left open").arg(fileSystem.openCount());
    return difference;
}

QString headerDifference(const QByteArray &bytes)
{
    return headerDifference(headerCaseFromBytes(bytes));
}
