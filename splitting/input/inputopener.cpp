#include "inputopener.h"

#include "bcfsource.h"
#include "indexedbcfsource.h"
#include "gzipsource.h"
#include "indexedsource.h"
#include "plainsource.h"

#include "tabixinterval.h"

#include <cerrno>

namespace {

std::unique_ptr<ByteSource> openByContent(FileSystem &fileSystem, const QByteArray &path, const StopCheck &stop,
                                          int &error, const GzipReading &gzip)
{
    const int fd = fileSystem.openForReading(path);
    if (fd < 0) {
        error = -fd;
        return nullptr;
    }
    FileState opened;
    if (const int result = fileSystem.state(fd, opened); result < 0) {
        fileSystem.close(fd);
        error = -result;
        return nullptr;
    }
    auto raw = std::make_unique<PlainSource>(fileSystem, fd, opened, stop);
    unsigned char magic[2];
    const ssize_t got = raw->peek(reinterpret_cast<char *>(magic), sizeof magic);
    if (got < 0) {
        error = int(-got);
        return nullptr;
    }
    // BCF is BGZF too: it must be told apart before the gzip check. A read
    // that fails while telling fails the run's reading, as it would later.
    const int bcf = holdsBcf(*raw);
    if (bcf == -ECANCELED) {
        error = ECANCELED;
        return nullptr;
    }
    if (bcf == 1)
        return openBcfSource(std::move(raw), stop);
    if (got == 2 && magic[0] == 0x1f && magic[1] == 0x8b)
        return std::make_unique<GzipSource>(std::move(raw), stop, gzip);
    return raw;
}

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
std::unique_ptr<ByteSource> openThroughIndex(FileSystem &fileSystem, const QByteArray &path, int &error)
{
    std::unique_ptr<ByteSource> indexed = openIndexedBcfSource(fileSystem, path, error);
    if (indexed || error != 0)
        return indexed;
    return openIndexedSource(fileSystem, path, error);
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

} // namespace

std::unique_ptr<ByteSource> openSource(FileSystem &fileSystem, const QByteArray &path, const StopCheck &stop,
                                       int &error, const GzipReading &gzip)
{
    error = 0;
    return openByContent(fileSystem, path, stop, error, gzip);
}

bool openInput(FileSystem &fileSystem, const QByteArray &path, const RegionChoice &regions,
               const RegionChoice &targets, const StopCheck &stop, const InputReading &reading,
               OpenedInput &input, int &error)
{
    error = 0;
    std::unique_ptr<ByteSource> source = regions.given ? openThroughIndex(fileSystem, path, error) : nullptr;
    const bool indexed = source != nullptr;
    if (!source && error == 0)
        source = openByContent(fileSystem, path, stop, error, reading.gzip);
    if (!source)
        return false;
    ByteSource *const narrowing = source.get();
    input.lines = std::make_unique<LineReader>(std::move(source), reading.chunkSize);
    input.headerFound = readHeader(*input.lines, input.header);
    if (!input.headerFound)
        return true;
    input.declaredContigs = declaredContigs(input.header.block());
    input.regions = filterFor(regions, input.declaredContigs);
    input.targets = filterFor(targets, input.declaredContigs);
    const QByteArray &block = input.header.block();
    if (!indexed || narrowing->narrowTo(*input.regions, declaredContigLengths(block.constData(), size_t(block.size()))))
        return true;
    // An index that does not fit the file is not trusted: the whole file is read.
    input.unfitIndex = narrowing->unfitIndex();
    input.lines.reset();
    source = openByContent(fileSystem, path, stop, error, reading.gzip);
    if (!source)
        return false;
    input.lines = std::make_unique<LineReader>(std::move(source), reading.chunkSize);
    input.headerFound = skipLines(*input.lines, input.header.lineCount() + 1);
    return true;
}
