#include "indexedbcfsource.h"

#include "bcftext.h"
#include "indexedsource.h"

#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/hts_endian.h>
#include <htslib/vcf.h>

namespace {

// The records of the regions, through the index, as VCF text.
class IndexedBcf final : public IndexedSource
{
public:
    IndexedBcf(std::unique_ptr<IndexedFile> file, hts_idx_t *index)
        : IndexedSource(std::move(file), index, bcf_readrec, nullptr), index(index, hts_idx_destroy)
    {
    }

    // The header is read (the first fill), which names the contigs and tells
    // how the index numbers them.
    bool narrowTo(const RegionFilter &regions, const std::unordered_map<std::string, long long> &lengths) override
    {
        return bcf.hasHeader() && IndexedSource::narrowTo(regions, lengths);
    }

private:
    int fill() override
    {
        if (!bcf.hasHeader()) {
            const int started = bcf.startText(file(), text);
            return started != 0 ? started : readFailure();
        }
        while (text.l < textPiece) {
            if (const int result = nextRecord(); result <= 0)
                return result;
            if (bcf.addRecord(text) < 0)
                return -CompressedDataCorrupt;
        }
        return 1;
    }

    void *record() override { return bcf.record; }
    qint64 recordPosition() const override { return bcf.record->pos + 1; }
    int readFailure() override { return htslibFailure(file()); }
    void restartHeader() override { bcf.forgetHeader(); }
    int contigId(const char *name) const override { return bcf_hdr_name2id(bcf.header, name); }

    QList<QByteArray> contigsByIndex() const override
    {
        QList<QByteArray> names;
        for (int tid = 0; tid < hts_idx_nseq(index.get()); ++tid)
            names.append(tid < bcf.header->n[BCF_DT_CTG] ? bcf_hdr_id2name(bcf.header, tid) : "");
        return names;
    }

    // The record that starts at offset, when one does: its fixed part read
    // there has a shared part's length, a POS and the header's sample count.
    int recordContigAt(uint64_t offset) override
    {
        uint8_t fixed[32];
        if (bgzf_seek(bgzf(), int64_t(offset), SEEK_SET) != 0
            || bgzf_read(bgzf(), fixed, sizeof fixed) != ssize_t(sizeof fixed))
            return -1;
        const bool isRecord = le_to_u32(fixed) >= 24 && le_to_i32(fixed + 12) >= 0
            && (le_to_u32(fixed + 28) & 0xffffff) == uint32_t(bcf_hdr_nsamples(bcf.header));
        return isRecord ? le_to_i32(fixed + 8) : -1;
    }

    const std::unique_ptr<hts_idx_t, void (*)(hts_idx_t *)> index;
    BcfText bcf;
};

} // namespace

SourceOpening openIndexedBcfSource(FileSystem &fileSystem, const QByteArray &path)
{
    const auto isBcf = [](const htsFormat &format) { return format.format == bcf; };
    // BCF is indexed by CSI only.
    return openThroughIndex<IndexedBcf>(fileSystem, path, {".csi"}, isBcf, bcf_index_load3);
}
