#include "gzipcomparison.h"

#include "bytesource.h"
#include "memoryfilesystem.h"
#include "inputopener.h"
#include "splittesting.h"

#include <htslib/bgzf.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const QByteArray inputPath = "/mem/in.gz";
constexpr size_t bgzfMaxData = 0xff00; // what one BGZF block takes uncompressed
const QByteArray bgzfEndBlock("\x1f\x8b\x08\x04\x00\x00\x00\x00\x00\xff\x06\x00\x42\x43\x02\x00"
                              "\x1b\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                              28);

int settingByte(const QByteArray &bytes, int index)
{
    return index < bytes.size() ? static_cast<unsigned char>(bytes.at(index)) : 0;
}

// How a read of the whole file ends: 0, or a ReadFault code.
struct Outcome
{
    QByteArray data;
    int code = 0;
};

QString codeName(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("the end");
    case CompressedDataCorrupt:
        return QStringLiteral("corrupt data");
    case CompressedDataTruncated:
        return QStringLiteral("a truncated file");
    case DataAfterCompressedData:
        return QStringLiteral("data after the compressed data");
    default:
        return QString::fromLocal8Bit(std::strerror(code));
    }
}

QByteArray bgzfBlock(const QByteArray &data)
{
    QByteArray out(0x10000, '\0');
    size_t size = size_t(out.size());
    if (bgzf_compress(out.data(), &size, data.constData(), size_t(data.size()), Z_DEFAULT_COMPRESSION) != 0)
        return {};
    out.truncate(qsizetype(size));
    return out;
}

// The data cut into about `members` pieces (never more than a BGZF block
// holds), each compressed on its own.
QByteArray compressedPieces(const QByteArray &data, int members, bool bgzf)
{
    const qsizetype pieceSize = std::clamp<qsizetype>((data.size() + members - 1) / members, 1, bgzfMaxData);
    QByteArray file;
    qsizetype from = 0;
    do {
        const QByteArray piece = data.mid(from, pieceSize);
        file += bgzf ? bgzfBlock(piece) : gzipped(piece);
        from += pieceSize;
    } while (from < data.size());
    return file;
}

QByteArray damaged(QByteArray file, GzipCase::Damage damage, int damageAt)
{
    const qsizetype at = file.size() * damageAt / 256;
    switch (damage) {
    case GzipCase::Damage::None:
        break;
    case GzipCase::Damage::Cut:
        file.truncate(at);
        break;
    case GzipCase::Damage::Changed:
        if (at < file.size())
            file[at] = char(file.at(at) ^ (1 << (damageAt % 8)));
        break;
    case GzipCase::Damage::StrayBytes:
        // The file's own tail again: at 0 a whole second copy, later a member cut short or bytes that are none.
        file += file.mid(at);
        break;
    }
    return file;
}

// Whether a member starting at `member` is a BGZF block: its extra field
// holds the BC subfield.
bool isBgzfBlock(const QByteArray &file, qsizetype member)
{
    const auto byte = [&](qsizetype i) { return i < file.size() ? int(static_cast<unsigned char>(file.at(i))) : -1; };
    if (byte(member + 11) < 0 || !(byte(member + 3) & 4))
        return false;
    const qsizetype extraEnd = member + 12 + (byte(member + 10) | byte(member + 11) << 8);
    for (qsizetype at = member + 12; at + 4 <= extraEnd && byte(at + 3) >= 0; at += 4 + (byte(at + 2) | byte(at + 3) << 8)) {
        if (byte(at) == 'B' && byte(at + 1) == 'C' && byte(at + 2) == 2 && byte(at + 3) == 0)
            return true;
    }
    return false;
}

// zlib's own reading of the whole file at once, member after member: the
// reference the engine's buffered, threaded reading must match.
Outcome referenceInflate(const QByteArray &file, bool bgzfEndBlockRequired)
{
    Outcome outcome;
    if (file.size() < 2 || file.at(0) != '\x1f' || file.at(1) != '\x8b') {
        outcome.data = file;
        return outcome;
    }
    z_stream stream{};
    inflateInit2(&stream, 15 + 16);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(file.constData()));
    stream.avail_in = uInt(file.size());
    std::vector<char> out(1 << 16);
    qsizetype lastMember = 0;
    bool everyMemberBgzf = true;
    for (;;) {
        everyMemberBgzf = everyMemberBgzf && isBgzfBlock(file, lastMember);
        const qsizetype memberStart = outcome.data.size();
        int result = Z_OK;
        while (result == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            result = inflate(&stream, Z_NO_FLUSH);
            outcome.data.append(out.data(), qsizetype(out.size() - stream.avail_out));
        }
        if (result != Z_STREAM_END) {
            outcome.code = result == Z_BUF_ERROR ? CompressedDataTruncated : CompressedDataCorrupt;
            break;
        }
        const qsizetype next = file.size() - qsizetype(stream.avail_in);
        if (next == file.size()) {
            // BGZF ends with an empty block: any empty block, as the reader has it.
            if (bgzfEndBlockRequired && everyMemberBgzf && outcome.data.size() != memberStart)
                outcome.code = CompressedDataTruncated;
            break;
        }
        if (file.at(next) != '\x1f' || (next + 1 < file.size() && file.at(next + 1) != '\x8b')) {
            outcome.code = DataAfterCompressedData;
            break;
        }
        lastMember = next;
        inflateReset(&stream);
    }
    inflateEnd(&stream);
    return outcome;
}

// Reads until the end, an error or `limit` bytes.
Outcome readSource(ByteSource &source, size_t readSize, qsizetype limit)
{
    Outcome outcome;
    std::vector<char> buffer(readSize);
    while (outcome.data.size() < limit) {
        const ssize_t got = source.read(buffer.data(), readSize);
        if (got < 0)
            outcome.code = int(-got);
        if (got <= 0)
            break;
        outcome.data.append(buffer.data(), qsizetype(got));
    }
    return outcome;
}

QString outcomeDifference(const Outcome &engine, const Outcome &reference)
{
    if (engine.data != reference.data) {
        qsizetype at = 0;
        while (at < engine.data.size() && at < reference.data.size() && engine.data.at(at) == reference.data.at(at))
            ++at;
        return QStringLiteral("data (engine %1 bytes, zlib %2) differs from byte %3")
            .arg(engine.data.size())
            .arg(reference.data.size())
            .arg(at);
    }
    if (engine.code != reference.code)
        return QStringLiteral("the engine read to %1, zlib to %2").arg(codeName(engine.code), codeName(reference.code));
    return QString();
}

} // namespace

GzipCase gzipCaseFromBytes(const QByteArray &bytes)
{
    GzipCase gzipCase;
    const int first = settingByte(bytes, 0);
    const int second = settingByte(bytes, 1);
    gzipCase.form = GzipCase::Form(first & 3);
    const size_t v = size_t(first >> 2);
    gzipCase.readSize = 1 + v * v * 4;
    gzipCase.damage = GzipCase::Damage(second & 3);
    gzipCase.members = 1 + (second >> 2 & 7);
    gzipCase.damageAt = settingByte(bytes, 2);
    gzipCase.data = bytes.mid(3);
    return gzipCase;
}

QByteArray gzipCaseFile(const GzipCase &gzipCase)
{
    QByteArray file;
    switch (gzipCase.form) {
    case GzipCase::Form::AsIs:
        file = gzipCase.data;
        break;
    case GzipCase::Form::GzipMembers:
        file = compressedPieces(gzipCase.data, gzipCase.members, false);
        break;
    case GzipCase::Form::BgzfWithEnd:
        file = compressedPieces(gzipCase.data, gzipCase.members, true) + bgzfEndBlock;
        break;
    case GzipCase::Form::BgzfWithoutEnd:
        file = compressedPieces(gzipCase.data, gzipCase.members, true);
        break;
    }
    return damaged(file, gzipCase.damage, gzipCase.damageAt);
}

QString gzipDifference(const GzipCase &gzipCase, bool bgzfEndBlockRequired)
{
    const QByteArray file = gzipCaseFile(gzipCase);
    // Data that starts like BCF is read as BCF, through htslib, not by the
    // gzip reader this target checks.
    if (gzipCase.data.startsWith(QByteArray("BCF\x02", 4)) || file.startsWith(QByteArray("BCF\x02", 4)))
        return QString();
    // A BGZF block made from no data is byte for byte the end-of-file block.
    if (gzipCase.form == GzipCase::Form::BgzfWithoutEnd && gzipCase.data.isEmpty())
        return QString();
    const Outcome reference = referenceInflate(file, bgzfEndBlockRequired);
    MemoryFileSystem fileSystem;
    fileSystem.files.insert(inputPath, file);
    QString difference;
    {
        // Read-ahead buffers of about a third of the data: a thread fills
        // each of them, however small the file (the split fuzzer reads its
        // small files without one), and members and reads cross their edges.
        GzipReading reading;
        reading.bufferSize = std::max<size_t>(size_t(gzipCase.data.size()) / 3, 1);
        reading.threadFrom = 1;
        SourceOpening opening = openSource(fileSystem, inputPath, StopCheck(), reading);
        if (!opening.source)
            return QStringLiteral("the engine could not open the file: %1").arg(codeName(opening.failure));
        const std::unique_ptr<ByteSource> source = std::move(opening.source);
        // Halfway, a rewind must start over whatever the decompressing thread is doing.
        readSource(*source, gzipCase.readSize, reference.data.size() / 2);
        if (const int result = source->rewind(); result < 0)
            return QStringLiteral("rewind failed: %1").arg(codeName(-result));
        // One byte beyond the reference's: more would only make the difference longer.
        difference = outcomeDifference(readSource(*source, gzipCase.readSize, reference.data.size() + 1), reference);
    }
    if (difference.isEmpty() && fileSystem.openCount() != 0)
        return QStringLiteral("the file was left open");
    return difference;
}

QString gzipDifference(const QByteArray &bytes)
{
    return gzipDifference(gzipCaseFromBytes(bytes));
}
