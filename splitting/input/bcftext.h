#ifndef BCFTEXT_H
#define BCFTEXT_H

#include "bytesource.h"

#include <htslib/kstring.h>
#include <htslib/vcf.h>

// The VCF text htslib makes of a BCF file's header (as bcf_hdr_format()
// writes it) and records (as vcf_format() does). htslib reads BCF,
// compressed or not, through BGZF (file->fp.bgzf).
class BcfText
{
public:
    BcfText() = default;
    ~BcfText();
    BcfText(const BcfText &) = delete;
    BcfText &operator=(const BcfText &) = delete;

    bool hasHeader() const { return header != nullptr; }
    // Reads the header where file stands and adds its text: 1, minus a
    // code, or 0 where htslib could not read it (see htslibFailure()).
    int startText(htsFile *file, kstring_t &text);
    // Adds the text of the record just read.
    int addRecord(kstring_t &text) { return vcf_format(header, record, &text) == 0 ? 1 : -CompressedDataCorrupt; }
    // For a read from the start again, which reads the header again.
    void forgetHeader();

    bcf_hdr_t *header = nullptr;
    bcf1_t *record = nullptr;
};

// Why htslib failed to read file: the data ended too early (inside a block
// or a record), or it is bad. htslib flags an early end as an I/O error.
int htslibFailure(htsFile *file);

#endif // BCFTEXT_H
