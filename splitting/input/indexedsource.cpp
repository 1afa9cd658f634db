/*
 * Hands out the records of chosen regions from a BGZF file, after testing the index beside it
 * against the data. The opening function picks a current index and opens the file; the header is
 * read next, then narrowTo() turns the regions into queries and tries them all, and nextRecord()
 * walks the same queries again to deliver. These steps share one file position, so whatever probes
 * the file must seek back before reading goes on.
 */
#include "indexedsource.h"

#include "htslibquiet.h"
#include "indexfit.h"

#include <htslib/bgzf.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr qint64 nanosecondsPerSecond = 1000000000;

QByteArray currentIndexPath(FileSystem &fileSystem, const QByteArray &path, const FileState &data,
                            std::initializer_list<const char *> suffixes)
{
    for (const char *suffix : suffixes) {
        FileState index;
        const QByteArray indexPath = path + suffix;
        // Times are compared in whole seconds: an index written at 5.1 s still counts as current
        // for data written at 5.9 s.
        if (fileSystem.pathState(indexPath, index) == 0 && index.regular
            && index.modified / nanosecondsPerSecond >= data.modified / nanosecondsPerSecond)
            return indexPath;
    }
    return QByteArray();
}

} // namespace

IndexedFile::IndexedFile(FileSystem &fileSystem, int fd, const QByteArray &indexPath)
    : fileSystem(fileSystem), fd(fd), indexPath(indexPath)
{
}

IndexedFile::~IndexedFile()
{
    if (file)
        hts_close(file);
    // htslib reads through a descriptor of its own, so fd is closed here even when htslib never
    // opened the file.
    fileSystem.close(fd);
}

IndexedSource::IndexedSource(std::unique_ptr<IndexedFile> file, const hts_idx_t *index,
                             hts_readrec_func *readRecord, void *recordData)
    : opened(std::move(file)), index(index), readRecord(readRecord), recordData(recordData)
{
}

IndexedSource::~IndexedSource()
{
    hts_itr_destroy(iterator);
}

int IndexedSource::rewind()
{
    hts_itr_destroy(iterator);
    iterator = nullptr;
    // The queries stay, so another pass gives the same regions without narrowing again.
    nextQuery = 0;
    restartHeader();
    restartText();
    return bgzf_seek(bgzf(), 0, SEEK_SET) == 0 ? 0 : -EIO;
}

bool IndexedSource::isUnchanged()
{
    return opened->fileSystem.isUnchanged(opened->fd, opened->state);
}

int IndexedSource::nextRecord()
{
    for (;;) {
        if (!iterator) {
            if (nextQuery == queries.size())
                return 0;
            const IndexQuery &query = queries[nextQuery];
            // Ranges count from 1 and include both ends, htslib counts from 0 and excludes the
            // end: 100 to 200 is asked as 99, 200.
            iterator = hts_itr_query(index, query.tid, query.range.from - 1, query.range.to, readRecord);
            if (!iterator)
                return -EIO;
        }
        const int result = hts_itr_next(bgzf(), iterator, record(), recordData);
        if (result < -1)
            return readFailure();
        if (result == -1) {
            hts_itr_destroy(iterator);
            iterator = nullptr;
            ++nextQuery;
            continue;
        }
        // With ranges 100-200 and 300-400, a record at 150 reaching to 350 comes up twice; the
        // second time 150 <= 200, so the loop goes on.
        if (!foundBefore(queries, nextQuery, recordPosition()))
            return 1;
    }
}

bool IndexedSource::narrowTo(const RegionFilter &regions, const std::unordered_map<std::string, long long> &lengths)
{
    // Taken before the checks below move the file.
    const int64_t dataStart = bgzf_tell(bgzf());
    queries = queriesOf(regions, index, [this](const char *name) { return contigId(name); });
    const std::vector<hts_pos_t> declared = lengthsByIndex(contigsByIndex(), lengths);
    const bool fits = indexFitsFile(
        bgzf(), uint64_t(dataStart), opened->state.size, index,
        [&declared](int tid) { return size_t(tid) < declared.size() ? declared[size_t(tid)] : 0; },
        [this](uint64_t offset) { return recordContigAt(offset); });
    const RecordsRead records = fits ? readRegions() : RecordsRead::Disagree;
    // PosUnread also refuses the narrowing, but leaves the index unreported, as it fits the file.
    unfit = records == RecordsRead::Disagree;
    // The next fill may still read a line to see that the header has ended, so it must start at
    // the data, not at the header again.
    return records == RecordsRead::Agree && bgzf_seek(bgzf(), dataStart, SEEK_SET) == 0;
}

// Reads every record of the regions once; a record where tabix places it
// elsewhere than we do would give other lines than a read of the whole file.
IndexedSource::RecordsRead IndexedSource::readRegions()
{
    RecordsRead read = RecordsRead::Agree;
    for (size_t i = 0; read != RecordsRead::Disagree && i < queries.size(); ++i) {
        const IndexQuery &query = queries[i];
        hts_itr_t *records = hts_itr_query(index, query.tid, query.range.from - 1, query.range.to, readRecord);
        // Stays -2 when no iterator could be made, which then counts as a disagreement, as does
        // any end but -1.
        int result = -2;
        while (records && read != RecordsRead::Disagree && (result = hts_itr_next(bgzf(), records, record(), recordData)) >= 0)
            read = std::max(read, recordAgrees(query));
        if (result != -1)
            read = RecordsRead::Disagree;
        hts_itr_destroy(records);
    }
    // firstContigKnown() reads from wherever the file stands, hence the seek first.
    const bool fromStart = bgzf_seek(bgzf(), 0, SEEK_SET) == 0;
    return fromStart && read != RecordsRead::Disagree && firstContigKnown() ? read : RecordsRead::Disagree;
}

Opening<std::unique_ptr<IndexedFile>> openIndexedFile(FileSystem &fileSystem, const QByteArray &path,
                                                      std::initializer_list<const char *> suffixes)
{
    silenceHtslib();
    FileState data;
    if (fileSystem.pathState(path, data) != 0 || !data.regular)
        return {};
    const QByteArray indexPath = currentIndexPath(fileSystem, path, data, suffixes);
    if (indexPath.isEmpty())
        return {};
    const int fd = fileSystem.openForReading(path);
    // Only this failure is reported as a code; the other returns without a source leave it 0, so
    // the caller can read the file another way.
    if (fd < 0)
        return {nullptr, -fd};
    // Owns fd from here on, so the returns below close it.
    auto opened = std::make_unique<IndexedFile>(fileSystem, fd, indexPath);
    if (fileSystem.state(fd, opened->state) == 0)
        opened->file = openWithHtslib(fileSystem, fd, path).source;
    if (!opened->file)
        return {};
    return {std::move(opened), 0};
}
