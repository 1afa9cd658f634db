#ifndef INDEXEDSOURCE_H
#define INDEXEDSOURCE_H

#include "indexaccess.h"
#include "textsource.h"

#include <initializer_list>
#include <memory>
#include <vector>

// A regular file open for htslib to read through its current index.
struct IndexedFile
{
    IndexedFile(FileSystem &fileSystem, int fd, const QByteArray &indexPath);
    ~IndexedFile();
    IndexedFile(const IndexedFile &) = delete;
    IndexedFile &operator=(const IndexedFile &) = delete;

    FileSystem &fileSystem;
    const int fd;
    const QByteArray indexPath;
    FileState state;  // as opened
    htsFile *file = nullptr;
};

// A BGZF file read through its index: its header, then, once narrowed, the
// records of the regions (see ByteSource::narrowTo()), each once and in file
// order. The kinds tell how a record is read and made text.
class IndexedSource : public TextSource
{
public:
    ~IndexedSource() override;

    int rewind() override;
    bool isSeekable() const override { return true; }
    bool isUnchanged() override;
    // How far through the file a region read is has no meaning as a share of its size.
    qint64 bytesRead() const override { return 0; }
    qint64 fileSize() const override { return 0; }
    QByteArray unfitIndex() const override { return unfit ? opened->indexPath : QByteArray(); }
    // The header is handed out: the file stands after it. The index fits the
    // file when it covers it (indexFitsFile()) and every region's records
    // can be read, before any is handed out: one made for another file would
    // give other records than a read of the whole file, or fail part-way.
    bool narrowTo(const RegionFilter &regions, const std::unordered_map<std::string, long long> &lengths) override;

protected:
    // What the records the index gives for the regions say of it.
    enum class RecordsRead { Agree, PosUnread, Disagree };

    // htslib reads the kind's records with readRecord, given recordData
    // (see hts_itr_query(), hts_itr_next()).
    IndexedSource(std::unique_ptr<IndexedFile> file, const hts_idx_t *index, hts_readrec_func *readRecord,
                  void *recordData);

    htsFile *file() const { return opened->file; }
    BGZF *bgzf() const { return opened->file->fp.bgzf; }
    // Reads the next record of the regions into record(), passing over one
    // found before (see foundBefore()): 1, 0 after the last, or minus a code.
    int nextRecord();

    // Where htslib reads a record into.
    virtual void *record() = 0;
    // The POS of the record just read.
    virtual qint64 recordPosition() const = 0;
    // Why a read of a record failed.
    virtual int readFailure() = 0;
    // For a read from the start again, which hands out the header again.
    virtual void restartHeader() = 0;
    // The index's number of a contig (minus for one it does not know), and
    // the contigs' names in that order.
    virtual int contigId(const char *name) const = 0;
    virtual QList<QByteArray> contigsByIndex() const = 0;
    // The contig of the record that starts at offset, or -1 when none does.
    virtual int recordContigAt(uint64_t offset) = 0;
    // What the record just read, which query found, says of the index.
    virtual RecordsRead recordAgrees(const IndexQuery &) const { return RecordsRead::Agree; }
    // Whether the first record, read from the file's start, is on a contig
    // the index knows.
    virtual bool firstContigKnown() { return true; }

private:
    RecordsRead readRegions();

    const std::unique_ptr<IndexedFile> opened;
    const hts_idx_t *const index;
    hts_readrec_func *const readRecord;
    void *const recordData;
    bool unfit = false;
    std::vector<IndexQuery> queries;
    size_t nextQuery = 0;
    hts_itr_t *iterator = nullptr;
};

// Opens path, a regular file, for htslib to read through an index when one
// is current: the first of path plus each suffix that is a regular file no
// older than path (to the second, as tabix tells). None, with failure 0,
// when it has no such index or htslib cannot open it.
Opening<std::unique_ptr<IndexedFile>> openIndexedFile(FileSystem &fileSystem, const QByteArray &path,
                                                      std::initializer_list<const char *> suffixes);

// Opens path as a Kind of indexed source, made of the open file and its
// index as load loads it. None, with failure 0, when it has no current index
// (see openIndexedFile()), is not of the kind (isKind), or the index does not
// load.
template <typename Kind, typename Index>
SourceOpening openThroughIndex(FileSystem &fileSystem, const QByteArray &path,
                               std::initializer_list<const char *> suffixes, bool (*isKind)(const htsFormat &),
                               Index *(*load)(const char *, const char *, int))
{
    Opening<std::unique_ptr<IndexedFile>> opening = openIndexedFile(fileSystem, path, suffixes);
    const IndexedFile *const file = opening.source.get();
    Index *const index = file && isKind(*hts_get_format(file->file))
        ? load(path.constData(), file->indexPath.constData(), HTS_IDX_SILENT_FAIL)
        : nullptr;
    if (!index)
        return {nullptr, opening.failure};
    return {std::make_unique<Kind>(std::move(opening.source), index), 0};
}

#endif // INDEXEDSOURCE_H
