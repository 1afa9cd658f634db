#include "indexedsource.h"

#include "htslibquiet.h"
#include "indexaccess.h"
#include "indexfit.h"
#include "vcfline.h"

#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/kseq.h>
#include <htslib/kstring.h>
#include <htslib/tbx.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

QList<QByteArray> contigNamesOf(tbx_t *index)
{
    int count = 0;
    const char **names = tbx_seqnames(index, &count);
    QList<QByteArray> contigs;
    for (int i = 0; i < count; ++i)
        contigs.append(names[i]);
    std::free(names);
    return contigs;
}

class IndexedSource final : public ByteSource
{
public:
    IndexedSource(FileSystem &fileSystem, int fd, const FileState &opened, htsFile *file, tbx_t *index,
                  const QByteArray &indexFile)
        : fileSystem(fileSystem), fd(fd), opened(opened), file(file), index(index), indexFile(indexFile)
    {
    }

    ~IndexedSource() override
    {
        hts_itr_destroy(iterator);
        tbx_destroy(index);
        hts_close(file);
        std::free(line.s);
        fileSystem.close(fd);
    }

    ssize_t read(char *into, size_t size) override
    {
        while (taken == size_t(line.l)) {
            if (const int result = nextLine(); result <= 0)
                return result;
        }
        const size_t n = std::min(size, size_t(line.l) - taken);
        std::memcpy(into, line.s + taken, n);
        taken += n;
        return ssize_t(n);
    }

    int rewind() override
    {
        hts_itr_destroy(iterator);
        iterator = nullptr;
        nextQuery = 0;
        inHeader = true;
        line.l = 0;
        taken = 0;
        return bgzf_seek(hts_get_bgzfp(file), 0, SEEK_SET) == 0 ? 0 : -EIO;
    }

    bool isSeekable() const override { return true; }
    bool isUnchanged() override { return fileSystem.isUnchanged(fd, opened); }
    bool wantsCompressedOutput() const override { return true; }
    // How far through the file a region read is has no meaning as a share of its size.
    qint64 bytesRead() const override { return 0; }
    qint64 fileSize() const override { return 0; }

    QList<QByteArray> indexedContigs() const override { return contigNamesOf(index); }
    QByteArray unfitIndex() const override { return unfit ? indexFile : QByteArray(); }

    bool narrowTo(const RegionFilter &regions, const std::unordered_map<std::string, long long> &lengths) override;

private:
    // Puts the next header line or line of a region, with its LF, into line.
    // Returns 1, 0 at the end, or minus a code.
    int nextLine()
    {
        taken = 0;
        if (inHeader) {
            const int result = hts_getline(file, KS_SEP_LINE, &line);
            if (result < -1)
                return -CompressedDataCorrupt;
            if (result >= 0 && line.l > 0 && line.s[0] == '#')
                return appendLineFeed();
            inHeader = false;
        }
        for (;;) {
            if (!iterator) {
                if (nextQuery == queries.size())
                    return 0;
                const IndexQuery &query = queries[nextQuery];
                iterator = tbx_itr_queryi(index, query.tid, query.range.from - 1, query.range.to);
                if (!iterator)
                    return -EIO;
            }
            const int result = tbx_itr_next(file, index, iterator, &line);
            if (result < -1)
                return -CompressedDataCorrupt;
            if (result == -1) {
                hts_itr_destroy(iterator);
                iterator = nullptr;
                ++nextQuery;
                continue;
            }
            if (!foundBefore(queries, nextQuery, linePosition(line.s, line.s + line.l)))
                return appendLineFeed();
        }
    }

    int appendLineFeed() { return kputc('\n', &line) < 0 ? -ENOMEM : 1; }

    FileSystem &fileSystem;
    const int fd;
    const FileState opened;
    htsFile *const file;
    tbx_t *const index;
    const QByteArray indexFile;
    bool unfit = false;
    std::vector<IndexQuery> queries;
    size_t nextQuery = 0;
    hts_itr_t *iterator = nullptr;
    bool inHeader = true;
    kstring_t line{0, 0, nullptr};
    size_t taken = 0;
};

// What the lines the index gave for the regions say of it: each on the
// query's contig, at a POS the region filter reads. A leading zero (tabix
// reads "010" as octal 8) gives none: the index fits, but the file is read
// whole, with the same lines in the files.
enum class LinesRead { Agree, PosUnread, Disagree };

LinesRead lineAgrees(const kstring_t &line, const IndexQuery &query)
{
    const char *const end = line.s + line.l;
    const char *const pos = skipTabs(line.s, end, 1);
    const char *const posEnd = pos ? skipTabs(pos, end, 1) : nullptr;
    if (!posEnd || size_t(pos - 1 - line.s) != size_t(query.contig->size())
        || std::memcmp(line.s, query.contig->constData(), size_t(query.contig->size())) != 0)
        return LinesRead::Disagree;
    return linePosition(line.s, end) > 0 ? LinesRead::Agree : LinesRead::PosUnread;
}

// Whether the first data line's contig (if any) is one the index knows:
// read from where the file stands, past any further '#' lines.
bool firstContigKnown(htsFile *file, tbx_t *index)
{
    kstring_t line{0, 0, nullptr};
    int result = 0;
    while ((result = hts_getline(file, KS_SEP_LINE, &line)) >= 0 && line.l > 0 && line.s[0] == '#') {
    }
    bool known = result == -1;
    if (result >= 0) {
        const char *const tab = static_cast<const char *>(std::memchr(line.s, '\t', line.l));
        known = tab && tbx_name2id(index, std::string(line.s, size_t(tab - line.s)).c_str()) >= 0;
    }
    std::free(line.s);
    return known;
}

// Reads every line of the regions once, before any is handed out: an index
// made for another file, or lines that tabix places elsewhere than we do,
// would give other lines than a read of the whole file.
LinesRead indexAgreesWithLines(htsFile *file, tbx_t *index, const std::vector<IndexQuery> &queries)
{
    kstring_t line{0, 0, nullptr};
    LinesRead read = LinesRead::Agree;
    for (size_t i = 0; read != LinesRead::Disagree && i < queries.size(); ++i) {
        hts_itr_t *iterator = tbx_itr_queryi(index, queries[i].tid, queries[i].range.from - 1, queries[i].range.to);
        int result = -2;
        while (iterator && read != LinesRead::Disagree && (result = tbx_itr_next(file, index, iterator, &line)) >= 0)
            read = std::max(read, lineAgrees(line, queries[i]));
        if (result != -1)
            read = LinesRead::Disagree;
        hts_itr_destroy(iterator);
    }
    std::free(line.s);
    return bgzf_seek(hts_get_bgzfp(file), 0, SEEK_SET) == 0 ? read : LinesRead::Disagree;
}

// The contig of the line that starts at offset, when one does: after an LF
// (or at a block's start), with a CHROM the index knows and a plain POS.
int lineContigAt(htsFile *file, tbx_t *index, uint64_t offset, kstring_t &line)
{
    BGZF *const bgzf = hts_get_bgzfp(file);
    const bool inBlock = (offset & 0xffff) != 0;
    if (bgzf_seek(bgzf, int64_t(inBlock ? offset - 1 : offset), SEEK_SET) != 0
        || (inBlock && bgzf_getc(bgzf) != '\n') || bgzf_getline(bgzf, '\n', &line) < 0)
        return -1;
    const char *const tab = static_cast<const char *>(std::memchr(line.s, '\t', line.l));
    if (!tab || linePosition(line.s, line.s + line.l) <= 0)
        return -1;
    return tbx_name2id(index, std::string(line.s, size_t(tab - line.s)).c_str());
}

// The header lines are handed out: the file stands after the column line,
// where the lines that follow it are read from again.
bool IndexedSource::narrowTo(const RegionFilter &regions, const std::unordered_map<std::string, long long> &lengths)
{
    BGZF *const bgzf = hts_get_bgzfp(file);
    const int64_t afterHeader = bgzf_tell(bgzf);
    queries = queriesOf(regions, index->idx, [this](const char *name) { return tbx_name2id(index, name); });
    const std::vector<hts_pos_t> declared = lengthsByIndex(contigNamesOf(index), lengths);
    kstring_t probe{0, 0, nullptr};
    const LinesRead lines = indexAgreesWithLines(file, index, queries);
    const bool fits = firstContigKnown(file, index) && lines != LinesRead::Disagree
        && indexFitsFile(
            bgzf, uint64_t(afterHeader), opened.size, index->idx,
            [&declared](int tid) { return size_t(tid) < declared.size() ? declared[size_t(tid)] : 0; },
            [this, &probe](uint64_t offset) { return lineContigAt(file, index, offset, probe); });
    std::free(probe.s);
    unfit = !fits;
    return fits && lines == LinesRead::Agree && bgzf_seek(bgzf, afterHeader, SEEK_SET) == 0;
}

} // namespace

std::unique_ptr<ByteSource> openIndexedSource(FileSystem &fileSystem, const QByteArray &path, int &error)
{
    silenceHtslib();
    QByteArray indexPath;
    const int fd = openWithCurrentIndex(fileSystem, path, {".csi", ".tbi"}, indexPath, error);
    if (fd < 0)
        return nullptr;
    FileState opened;
    htsFile *file = openWithHtslib(fileSystem, fd, path);
    const bool isBgzf = file && hts_get_format(file)->compression == bgzf;
    tbx_t *index = isBgzf ? tbx_index_load3(path.constData(), indexPath.constData(), HTS_IDX_SILENT_FAIL) : nullptr;
    if (!index || fileSystem.state(fd, opened) != 0) {
        if (index)
            tbx_destroy(index);
        if (file)
            hts_close(file);
        fileSystem.close(fd);
        return nullptr;
    }
    return std::make_unique<IndexedSource>(fileSystem, fd, opened, file, index, indexPath);
}
