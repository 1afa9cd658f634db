/*
 * Hands out text from one buffer, which read() has the subclass's fill() replenish once all of it
 * is taken. The header's text goes in first, then the records'. Another pass needs both
 * closeFile() and restartText().
 */
#include "bcftext.h"

#include <htslib/bgzf.h>
#include <htslib/hfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

BcfText::~BcfText()
{
    closeFile();
    // htslib grows text.s with realloc(), so free() matches it.
    std::free(text.s);
}

ssize_t BcfText::read(char *into, size_t size)
{
    while (taken == text.l) {
        // Text that fill() added before ending or failing goes out first; later reads repeat
        // endResult.
        if (ended)
            return endResult;
        text.l = 0;
        taken = 0;
        if (const int result = fill(); result <= 0) {
            ended = true;
            endResult = result;
        }
    }
    const size_t n = std::min(size, text.l - taken);
    std::memcpy(into, text.s + taken, n);
    taken += n;
    return ssize_t(n);
}

int BcfText::startText()
{
    header = bcf_hdr_read(file);
    if (!header)
        return failure();
    if (!record && !(record = bcf_init()))
        return -ENOMEM;
    return bcf_hdr_format(header, 0, &text) == 0 ? 1 : -ENOMEM;
}

int BcfText::htslibFailure()
{
    BGZF *const bgzf = file ? file->fp.bgzf : nullptr;
    if (!bgzf)
        return -CompressedDataCorrupt;
    // A block header cut short is the file's last bytes; a bad one has more after it.
    char next;
    const bool cutHeader = (bgzf->errcode & BGZF_ERR_HEADER) != 0 && hpeek(bgzf->fp, &next, 1) == 0;
    if (bgzf->errcode != 0)
        return (bgzf->errcode & BGZF_ERR_IO) != 0 || cutHeader ? -CompressedDataTruncated : -CompressedDataCorrupt;
    // With no block error, the fault lies in a record: no data left (-1) means it was cut short.
    return bgzf_peek(bgzf) == -1 ? -CompressedDataTruncated : -CompressedDataCorrupt;
}

void BcfText::restartText()
{
    text.l = 0;
    taken = 0;
    ended = false;
    endResult = 0;
}

void BcfText::closeFile()
{
    bcf_destroy(record);
    record = nullptr;
    bcf_hdr_destroy(header);
    header = nullptr;
    if (file)
        hts_close(file);
    file = nullptr;
}
