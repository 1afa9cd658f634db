#include "inputopener.h"

#include "bcfsource.h"
#include "gzipformat.h"
#include "gzipsource.h"
#include "indexedbcfsource.h"
#include "indexedvcfsource.h"
#include "plainsource.h"

#include "tabixinterval.h"

#include <cerrno>

namespace {

// What a choice keeps of an input whose header declares contigNames; null
// without one.
std::unique_ptr<RegionFilter> filterFor(const RegionChoice &choice, const QList<QByteArray> &contigNames)
{
    if (!choice.given)
        return nullptr;
    return std::make_unique<RegionFilter>(resolvedRegions(choice.regions, contigNames), choice.overlap,
                                          choice.exclude);
}

// Both are BGZF with an index beside them: BCF first, by its content.
SourceOpening openThroughIndex(FileSystem &fileSystem, const QByteArray &path)
{
    SourceOpening indexed = openIndexedBcfSource(fileSystem, path);
    if (indexed.source || indexed.failure != 0)
        return indexed;
    return openIndexedVcfSource(fileSystem, path);
}

// Past the header of a file read whole after its index turned out not to
// fit: the same lines the index's reading handed out.
bool skipLines(LineReader &input, qint64 count)
{
    const char *line;
    size_t size;
    for (qint64 skipped = 0; skipped < count; ++skipped) {
        if (!input.nextLine(line, size))
            return false;
    }
    return true;
}

// Reads the header, and resolves the choices against the contigs it declares.
void readHeaderOf(OpenedInput &input, const RegionChoice &regions, const RegionChoice &targets)
{
    input.headerFound = readHeader(*input.lines, input.header);
    if (!input.headerFound)
        return;
    input.declaredContigs = declaredContigs(input.header.block());
    input.regions = filterFor(regions, input.declaredContigs);
    input.targets = filterFor(targets, input.declaredContigs);
}

// The whole file's lines, from its first byte.
Opening<std::unique_ptr<LineReader>> openLines(FileSystem &fileSystem, const QByteArray &path, const StopCheck &stop,
                                               const InputReading &reading)
{
    SourceOpening whole = openSource(fileSystem, path, stop, reading.gzip);
    if (!whole.source)
        return {nullptr, whole.failure};
    return {std::make_unique<LineReader>(std::move(whole.source), reading.chunkSize), 0};
}

} // namespace

SourceOpening openSource(FileSystem &fileSystem, const QByteArray &path, const StopCheck &stop, const GzipReading &gzip)
{
    const int fd = fileSystem.openForReading(path);
    if (fd < 0)
        return {nullptr, -fd};
    FileState opened;
    if (const int result = fileSystem.state(fd, opened); result < 0) {
        fileSystem.close(fd);
        return {nullptr, -result};
    }
    auto raw = std::make_unique<PlainSource>(fileSystem, fd, opened, stop);
    unsigned char magic[2];
    const ssize_t got = raw->peek(reinterpret_cast<char *>(magic), sizeof magic);
    if (got < 0)
        return {nullptr, int(-got)};
    // BCF is BGZF too: it must be told apart before the gzip check. A read
    // that fails while telling fails the run's reading, as it would later.
    const int bcf = holdsBcf(*raw);
    if (bcf == -ECANCELED)
        return {nullptr, ECANCELED};
    if (bcf == 1)
        return {openBcfSource(std::move(raw), stop), 0};
    if (isGzipMagic(magic, size_t(got)))
        return {std::make_unique<GzipSource>(std::move(raw), stop, gzip), 0};
    return {std::move(raw), 0};
}

Opening<OpenedInput> openInput(FileSystem &fileSystem, const QByteArray &path, const RegionChoice &regions,
                               const RegionChoice &targets, const StopCheck &stop, const InputReading &reading)
{
    Opening<OpenedInput> opening;
    OpenedInput &input = opening.source;
    SourceOpening indexed = regions.given ? openThroughIndex(fileSystem, path) : SourceOpening();
    if (indexed.failure != 0)
        return {OpenedInput(), indexed.failure};
    ByteSource *const narrowing = indexed.source.get();
    if (narrowing)
        input.lines = std::make_unique<LineReader>(std::move(indexed.source), reading.chunkSize);
    else if (Opening<std::unique_ptr<LineReader>> whole = openLines(fileSystem, path, stop, reading); whole.source)
        input.lines = std::move(whole.source);
    else
        return {OpenedInput(), whole.failure};
    readHeaderOf(input, regions, targets);
    const QByteArray &block = input.header.block();
    if (!input.headerFound || !narrowing
        || narrowing->narrowTo(*input.regions, declaredContigLengths(block.constData(), size_t(block.size()))))
        return opening;
    // An index that does not fit the file is not trusted: the whole file is read.
    input.unfitIndex = narrowing->unfitIndex();
    input.lines.reset();
    Opening<std::unique_ptr<LineReader>> whole = openLines(fileSystem, path, stop, reading);
    if (!whole.source)
        return {OpenedInput(), whole.failure};
    input.lines = std::move(whole.source);
    input.headerFound = skipLines(*input.lines, input.header.lineCount() + 1);
    return opening;
}
