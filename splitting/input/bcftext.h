#ifndef BCFTEXT_H
#define BCFTEXT_H

#include "bytesource.h"

#include <htslib/kstring.h>
#include <htslib/vcf.h>

// Hands out the VCF text htslib makes of a BCF file's header and records.
// htslib reads BCF, compressed or not, through BGZF (file->fp.bgzf).
class BcfText : public ByteSource
{
public:
    ~BcfText() override;

    ssize_t read(char *into, size_t size) override;
    // Even for uncompressed BCF: binary input gets compressed files.
    bool wantsCompressedOutput() const override { return true; }

protected:
    // Text goes out in pieces of about this size; a longer record goes whole.
    static constexpr size_t textPiece = size_t(1) << 20;

    // Adds the header or more records to text. Returns 1 when more may
    // follow, 0 at the end, or minus a code.
    virtual int fill() = 0;

    // Reads the header and adds its text.
    int startText();

    // Why a read of htslib's failed.
    virtual int failure() { return htslibFailure(); }

    // Adds the text of the record just read.
    int addRecord() { return vcf_format(header, record, &text) == 0 ? 1 : -CompressedDataCorrupt; }

    // Why htslib failed to read: the data ended too early (inside a block
    // or a record), or it is bad. htslib flags an early end as an I/O error.
    int htslibFailure();

    void restartText();
    void closeFile();

    htsFile *file = nullptr;
    bcf_hdr_t *header = nullptr;
    bcf1_t *record = nullptr;
    kstring_t text{0, 0, nullptr};

private:
    size_t taken = 0;
    bool ended = false;
    int endResult = 0;
};

#endif // BCFTEXT_H
