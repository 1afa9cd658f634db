#include "indexedbcfsource.h"

#include "bcftext.h"
#include "htslibquiet.h"
#include "indexaccess.h"
#include "indexfit.h"

#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/hts_endian.h>
#include <htslib/vcf.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// The contig of the record that starts at offset, when one does: its fixed
// part read there has a shared part's length, a POS and the header's
// sample count.
int recordContigAt(BGZF *bgzf, uint64_t offset, int samples)
{
    uint8_t fixed[32];
    if (bgzf_seek(bgzf, int64_t(offset), SEEK_SET) != 0 || bgzf_read(bgzf, fixed, sizeof fixed) != ssize_t(sizeof fixed))
        return -1;
    const bool isRecord = le_to_u32(fixed) >= 24 && le_to_i32(fixed + 12) >= 0
        && (le_to_u32(fixed + 28) & 0xffffff) == uint32_t(samples);
    return isRecord ? le_to_i32(fixed + 8) : -1;
}

// The records of the regions, through the index.
class IndexedBcf final : public BcfText
{
public:
    IndexedBcf(FileSystem &fileSystem, int fd, const FileState &opened, htsFile *openFile, hts_idx_t *index,
               const QByteArray &indexFile)
        : fileSystem(fileSystem), fd(fd), opened(opened), index(index), indexFile(indexFile)
    {
        file = openFile;
    }

    ~IndexedBcf() override
    {
        hts_itr_destroy(iterator);
        hts_idx_destroy(index);
        closeFile();
        fileSystem.close(fd);
    }

    // The header is read (the first fill), which names the contigs and tells
    // how the index numbers them. The index fits the file when it covers it
    // and every region's records can be read: one made for another file
    // would give other records than a read of the whole file, or fail
    // part-way.
    bool narrowTo(const RegionFilter &regions, const std::unordered_map<std::string, long long> &lengths) override
    {
        if (!header)
            return false;
        queries = queriesOf(regions, index, [this](const char *name) { return bcf_hdr_name2id(header, name); });
        QList<QByteArray> names;
        for (int tid = 0; tid < hts_idx_nseq(index); ++tid)
            names.append(tid < header->n[BCF_DT_CTG] ? bcf_hdr_id2name(header, tid) : "");
        const std::vector<hts_pos_t> declared = lengthsByIndex(names, lengths);
        BGZF *const bgzf = file->fp.bgzf;
        const int samples = bcf_hdr_nsamples(header);
        // No record is read yet: the file stands after the header.
        const uint64_t dataStart = uint64_t(bgzf_tell(bgzf));
        unfit = !indexFitsFile(
                    bgzf, dataStart, opened.size, index, [&declared](int tid) { return declared[size_t(tid)]; },
                    [bgzf, samples](uint64_t offset) { return recordContigAt(bgzf, offset, samples); })
            || !std::all_of(queries.cbegin(), queries.cend(), [this](const IndexQuery &query) { return readsAll(query); });
        return !unfit;
    }

    int rewind() override
    {
        hts_itr_destroy(iterator);
        iterator = nullptr;
        nextQuery = 0;
        bcf_hdr_destroy(header);
        header = nullptr;
        restartText();
        return bgzf_seek(file->fp.bgzf, 0, SEEK_SET) == 0 ? 0 : -EIO;
    }

    bool isSeekable() const override { return true; }
    QByteArray unfitIndex() const override { return unfit ? indexFile : QByteArray(); }
    bool isUnchanged() override { return fileSystem.isUnchanged(fd, opened); }
    // How far through the file a region read is has no meaning as a share of its size.
    qint64 bytesRead() const override { return 0; }
    qint64 fileSize() const override { return 0; }

private:
    int fill() override
    {
        if (!header)
            return startText();
        while (text.l < textPiece) {
            if (!iterator) {
                if (nextQuery == queries.size())
                    return 0;
                const IndexQuery &query = queries[nextQuery];
                iterator = bcf_itr_queryi(index, query.tid, query.range.from - 1, query.range.to);
                if (!iterator)
                    return -EIO;
            }
            const int result = bcf_itr_next(file, iterator, record);
            if (result < -1)
                return failure();
            if (result == -1) {
                hts_itr_destroy(iterator);
                iterator = nullptr;
                ++nextQuery;
                continue;
            }
            if (!foundBefore(queries, nextQuery, record->pos + 1) && addRecord() < 0)
                return -CompressedDataCorrupt;
        }
        return 1;
    }

    bool readsAll(const IndexQuery &query)
    {
        hts_itr_t *records = bcf_itr_queryi(index, query.tid, query.range.from - 1, query.range.to);
        int result = records ? 0 : -2;
        while (result >= 0)
            result = bcf_itr_next(file, records, record);
        hts_itr_destroy(records);
        return result == -1;
    }

    FileSystem &fileSystem;
    const int fd;
    const FileState opened;
    hts_idx_t *const index;
    const QByteArray indexFile;
    bool unfit = false;
    std::vector<IndexQuery> queries;
    size_t nextQuery = 0;
    hts_itr_t *iterator = nullptr;
};

} // namespace

std::unique_ptr<ByteSource> openIndexedBcfSource(FileSystem &fileSystem, const QByteArray &path, int &error)
{
    silenceHtslib();
    // BCF is indexed by CSI only.
    QByteArray indexPath;
    const int fd = openWithCurrentIndex(fileSystem, path, {".csi"}, indexPath, error);
    if (fd < 0)
        return nullptr;
    FileState opened;
    htsFile *file = fileSystem.state(fd, opened) == 0 ? openWithHtslib(fileSystem, fd, path) : nullptr;
    const bool isBcf = file && hts_get_format(file)->format == bcf;
    hts_idx_t *index = isBcf ? bcf_index_load3(path.constData(), indexPath.constData(), HTS_IDX_SILENT_FAIL) : nullptr;
    if (!index) {
        if (file)
            hts_close(file);
        fileSystem.close(fd);
        return nullptr;
    }
    return std::make_unique<IndexedBcf>(fileSystem, fd, opened, file, index, indexPath);
}
