/*
 * Appends the VCF text of a BCF header to the caller's string and sorts a failed read into
 * truncated or corrupt by the state of its BGZF stream.
 */
#include "bcftext.h"

#include <htslib/bgzf.h>
#include <htslib/hfile.h>

#include <cerrno>

BcfText::~BcfText()
{
    bcf_destroy(record);
    bcf_hdr_destroy(header);
}

int BcfText::startText(htsFile *file, kstring_t &text)
{
    header = bcf_hdr_read(file);
    if (!header)
        return 0;
    // Outlives forgetHeader(), so another pass reuses it.
    if (!record && !(record = bcf_init()))
        return -ENOMEM;
    return bcf_hdr_format(header, 0, &text) == 0 ? 1 : -ENOMEM;
}

void BcfText::forgetHeader()
{
    bcf_hdr_destroy(header);
    header = nullptr;
}

int htslibFailure(htsFile *file)
{
    BGZF *const bgzf = file ? file->fp.bgzf : nullptr;
    if (!bgzf)
        return -CompressedDataCorrupt;
    // A block header cut short is the file's last bytes; a bad one has more after it.
    char next;
    const bool cutHeader = (bgzf->errcode & BGZF_ERR_HEADER) != 0 && hpeek(bgzf->fp, &next, 1) == 0;
    if (bgzf->errcode != 0)
        return (bgzf->errcode & BGZF_ERR_IO) != 0 || cutHeader ? -CompressedDataTruncated : -CompressedDataCorrupt;
    // With no block error, -1 from the peek means the data ended inside a record.
    return bgzf_peek(bgzf) == -1 ? -CompressedDataTruncated : -CompressedDataCorrupt;
}
