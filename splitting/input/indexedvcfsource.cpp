#include "indexedvcfsource.h"

#include "indexedsource.h"
#include "vcfline.h"

#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/kseq.h>
#include <htslib/kstring.h>
#include <htslib/tbx.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The contig of the line in line, when it has a tab after it.
int contigOf(tbx_t *index, const kstring_t &line)
{
    const char *const tab = static_cast<const char *>(std::memchr(line.s, '\t', line.l));
    return tab ? tbx_name2id(index, std::string(line.s, size_t(tab - line.s)).c_str()) : -1;
}

// The header lines, then the data lines of the regions, through a tabix or
// CSI index.
class IndexedVcf final : public IndexedSource
{
public:
    IndexedVcf(std::unique_ptr<IndexedFile> file, tbx_t *index)
        : IndexedSource(std::move(file), index->idx, tbx_readrec, index), index(index, tbx_destroy)
    {
    }

    ~IndexedVcf() override { std::free(line.s); }

    QList<QByteArray> indexedContigs() const override { return contigsByIndex(); }

private:
    // One line a fill, moved into the text rather than copied: a header
    // line, so narrowTo() finds the file right after the column line, then
    // a line of the regions.
    int fill() override
    {
        if (inHeader) {
            const int result = hts_getline(file(), KS_SEP_LINE, &line);
            if (result < -1)
                return -CompressedDataCorrupt;
            inHeader = result >= 0 && line.l > 0 && line.s[0] == '#';
        }
        if (!inHeader) {
            if (const int result = nextRecord(); result <= 0)
                return result;
        }
        if (kputc('\n', &line) < 0)
            return -ENOMEM;
        std::swap(line, text);
        return 1;
    }

    void *record() override { return &line; }
    qint64 recordPosition() const override { return linePosition(line.s, line.s + line.l); }
    int readFailure() override { return -CompressedDataCorrupt; }
    void restartHeader() override { inHeader = true; }
    int contigId(const char *name) const override { return tbx_name2id(index.get(), name); }

    QList<QByteArray> contigsByIndex() const override
    {
        int count = 0;
        const char **names = tbx_seqnames(index.get(), &count);
        QList<QByteArray> contigs;
        for (int i = 0; i < count; ++i)
            contigs.append(names[i]);
        std::free(names);
        return contigs;
    }

    // The line that starts at offset, when one does: after an LF (or at a
    // block's start), with a CHROM the index knows and a plain POS.
    int recordContigAt(uint64_t offset) override
    {
        const bool inBlock = (offset & 0xffff) != 0;
        if (bgzf_seek(bgzf(), int64_t(inBlock ? offset - 1 : offset), SEEK_SET) != 0
            || (inBlock && bgzf_getc(bgzf()) != '\n') || bgzf_getline(bgzf(), '\n', &line) < 0)
            return -1;
        return linePosition(line.s, line.s + line.l) > 0 ? contigOf(index.get(), line) : -1;
    }

    // Each line on the query's contig, at a POS the region filter reads. A
    // leading zero (tabix reads "010" as octal 8) gives none: the index fits,
    // but the file is read whole, with the same lines in the files.
    RecordsRead recordAgrees(const IndexQuery &query) const override
    {
        const char *const end = line.s + line.l;
        const char *const pos = skipTabs(line.s, end, 1);
        const char *const posEnd = pos ? skipTabs(pos, end, 1) : nullptr;
        if (!posEnd || size_t(pos - 1 - line.s) != size_t(query.contig->size())
            || std::memcmp(line.s, query.contig->constData(), size_t(query.contig->size())) != 0)
            return RecordsRead::Disagree;
        return linePosition(line.s, end) > 0 ? RecordsRead::Agree : RecordsRead::PosUnread;
    }

    // The first data line's contig (if any), past the '#' lines.
    bool firstContigKnown() override
    {
        int result = 0;
        while ((result = hts_getline(file(), KS_SEP_LINE, &line)) >= 0 && line.l > 0 && line.s[0] == '#') {
        }
        return result == -1 || (result >= 0 && contigOf(index.get(), line) >= 0);
    }

    const std::unique_ptr<tbx_t, void (*)(tbx_t *)> index;
    bool inHeader = true;
    kstring_t line{0, 0, nullptr};
};

} // namespace

SourceOpening openIndexedVcfSource(FileSystem &fileSystem, const QByteArray &path)
{
    const auto isBgzf = [](const htsFormat &format) { return format.compression == bgzf; };
    return openThroughIndex<IndexedVcf>(fileSystem, path, {".csi", ".tbi"}, isBgzf, tbx_index_load3);
}
