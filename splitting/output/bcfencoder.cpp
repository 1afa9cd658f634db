#include "bcfencoder.h"

#include "htslibquiet.h"
#include "keeptags.h"
#include "tabscan.h"

#include <htslib/vcf.h>

#include <algorithm>
#include <cstring>

namespace {

// The contig of the stand-in line whose FORMAT part htslib encodes per file.
const char formatLineContig[] = "ostrel.format";
const char formatLineStart[] = "ostrel.format\t1\t.\tN\t.\t.\t.\t.\t";
const char fixedColumnLine[] = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO";

bcf_hdr_t *parsedHeader(QByteArray text)
{
    silenceHtslib();
    bcf_hdr_t *header = bcf_hdr_init("r");
    if (header && bcf_hdr_parse(header, text.data()) != 0) {
        bcf_hdr_destroy(header);
        return nullptr;
    }
    return header;
}

Failure refusal(int problem, const QByteArray &contig = QByteArray(), qint64 position = 0)
{
    Failure failure;
    failure.kind = Failure::Kind::BcfRefused;
    failure.code = problem;
    failure.subject = contig;
    failure.count = position;
    return failure;
}

char *appendBytes(char *out, const void *data, size_t size)
{
    std::memcpy(out, data, size);
    return out + size;
}

// BCF's integers are little-endian, and the places they go are not aligned.
char *appendLittleEndian(char *out, uint32_t value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return appendBytes(out, bytes, sizeof bytes);
}

} // namespace

QByteArray bcfFileHeader(const QByteArray &vcfHeader)
{
    bcf_hdr_t *header = parsedHeader(vcfHeader);
    kstring_t text = KS_INITIALIZE;
    const bool formatted = header && bcf_hdr_format(header, 1, &text) == 0;
    bcf_hdr_destroy(header);
    QByteArray bytes;
    if (formatted) {
        // BCF 2.2's magic, then the text's length with its NUL, then the text.
        char length[4];
        appendLittleEndian(length, uint32_t(text.l + 1));
        bytes.append("BCF\2\2", 5).append(length, 4);
        bytes.append(text.s, qsizetype(text.l)).append('\0');
    }
    ks_free(&text);
    return bytes;
}

// As bcftools index sizes it: from one level up until the longest contig
// (2^31 when no ##contig line gives a length) and 256 more fit.
BcfIndexShape bcfIndexShape(const QByteArray &headerBlock)
{
    BcfIndexShape shape;
    bcf_hdr_t *header = parsedHeader(headerBlock + fixedColumnLine + '\n');
    int64_t longest = 0;
    for (int i = 0; header && i < header->n[BCF_DT_CTG]; ++i) {
        if (!header->id[BCF_DT_CTG][i].val)
            continue;
        longest = std::max<int64_t>(longest, header->id[BCF_DT_CTG][i].val->info[0]);
        ++shape.contigs;
    }
    bcf_hdr_destroy(header);
    if (longest == 0)
        longest = (int64_t(1) << 31) - 1;
    longest += 256;
    for (int64_t reach = int64_t(1) << 14; longest > reach; reach <<= 3)
        ++shape.levels;
    return shape;
}

BcfEncoder::BcfEncoder(const QByteArray &headerBlock, const TagRewriter *rewriter)
    : block(headerBlock), rewriter(rewriter)
{
    sharedHeader = parsedHeader(block + fixedColumnLine + '\n');
    shared = bcf_init();
    format = bcf_init();
    if (!sharedHeader || !shared || !format)
        throw BcfLineRefused(refusal(BcfHeaderRefused));
    integers = BcfIntegerCheck(sharedHeader);
}

BcfEncoder::~BcfEncoder()
{
    for (bcf_hdr_t *header : formatHeaders)
        bcf_hdr_destroy(header);
    bcf_hdr_destroy(sharedHeader);
    bcf_destroy(shared);
    bcf_destroy(format);
}

// One per sample count, with the same dictionary as the files' header and a
// contig of its own for the stand-in line. Made once, at a file's first line.
bcf_hdr_t *BcfEncoder::formatHeader(size_t samples)
{
    if (formatHeaders.size() <= samples)
        formatHeaders.resize(samples + 1, nullptr);
    bcf_hdr_t *&header = formatHeaders[samples];
    if (!header) {
        QByteArray text = block + "##contig=<ID=" + formatLineContig + ">\n" + fixedColumnLine + "\tFORMAT";
        for (size_t sample = 0; sample < samples; ++sample)
            text += "\ts" + QByteArray::number(qulonglong(sample));
        header = parsedHeader(text + '\n');
        if (!header)
            throw BcfLineRefused(refusal(BcfHeaderRefused));
    }
    return header;
}

void BcfEncoder::startLine(const char *fixedColumns, size_t size)
{
    const char *const lastTab = static_cast<const char *>(memrchr(fixedColumns, '\t', size));
    formatColumn = lastTab ? lastTab + 1 : fixedColumns + size;
    formatSize = size_t(fixedColumns + size - formatColumn);
    // Up to INFO: a header without samples makes htslib stop at FORMAT.
    text.resize(std::max(text.size(), size + 1));
    std::memcpy(text.data(), fixedColumns, size);
    text[size] = '\0';
    kstring_t line = {size, text.size(), text.data()};
    if (vcf_parse(&line, sharedHeader, shared) != 0 || shared->errcode != 0)
        refuse(shared);
    // A record's POS is 32 bits in BCF: bcftools refuses from 2^31 on. A
    // line no file gets is no file's fault: refused when written.
    const char *const end = fixedColumns + size;
    const char *const info = skipTabs(fixedColumns, end, 7);
    unfitNumbers = 0;
    if (shared->pos >= INT32_MAX)
        unfitNumbers = BcfPositionTooLarge;
    else if (info && !integers.infoFits(info, std::find(info, end, '\t')))
        unfitNumbers = BcfIntegerOutOfRange;
}

void BcfEncoder::encodeFormat(const Field *fields, const int *columns, const int *columnsEnd, bool rewritten)
{
    size_t size = sizeof formatLineStart - 1 + formatSize + 1;
    for (const int *column = columns; column != columnsEnd; ++column)
        size += 1 + TagRewriter::maxSampleSize(size_t(fields[*column].end - fields[*column].begin));
    if (text.size() < size)
        text.resize(size);
    char *out = appendBytes(text.data(), formatLineStart, sizeof formatLineStart - 1);
    out = appendBytes(out, formatColumn, formatSize);
    for (const int *column = columns; column != columnsEnd; ++column) {
        const Field &field = fields[*column];
        *out++ = '\t';
        out = rewriter && !rewritten ? rewriter->writeSample(field.begin, field.end, out)
                       : appendBytes(out, field.begin, size_t(field.end - field.begin));
    }
    *out = '\0';
    const char *const samples = text.data() + sizeof formatLineStart - 1 + formatSize + 1;
    if (samples < out && !integers.formatFits(formatColumn, formatColumn + formatSize, samples, out))
        refuseLine(BcfIntegerOutOfRange, format);
    kstring_t line = {size_t(out - text.data()), text.size(), text.data()};
    if (vcf_parse(&line, formatHeader(size_t(columnsEnd - columns)), format) != 0 || format->errcode != 0)
        refuse(format);
}

bool BcfEncoder::write(OutputFile &file, const Field *fields, const int *columns, const int *columnsEnd, bool indexed,
                       bool rewritten)
{
    if (unfitNumbers != 0)
        refuseLine(unfitNumbers, shared);
    encodeFormat(fields, columns, columnsEnd, rewritten);
    // Starting an index flushes the buffer: before any room is reserved in it.
    if (indexed && !file.readyToIndex())
        return false;
    // The record as bcf_write() lays it out: two lengths, six fixed numbers,
    // the shared part, the samples' part.
    uint32_t fixed[8] = {uint32_t(shared->shared.l + 24), uint32_t(format->indiv.l), uint32_t(shared->rid),
                         uint32_t(shared->pos), uint32_t(shared->rlen), 0,
                         uint32_t(shared->n_allele) << 16 | shared->n_info,
                         uint32_t(format->n_fmt) << 24 | format->n_sample};
    std::memcpy(&fixed[5], &shared->qual, 4);
    const size_t size = sizeof fixed + shared->shared.l + format->indiv.l;
    char *const start = file.reserve(size);
    if (!start && file.errorCode() != 0)
        return false;
    if (!start && spill.size() < size)
        spill.resize(size);
    char *out = start ? start : spill.data();
    for (const uint32_t value : fixed)
        out = appendLittleEndian(out, value);
    out = appendBytes(out, shared->shared.s, shared->shared.l);
    out = appendBytes(out, format->indiv.s, format->indiv.l);
    if (indexed)
        file.noteIndexedLine(size, TabixInterval{shared->rid, shared->pos, shared->pos + shared->rlen});
    if (!start)
        return file.write(spill.data(), size);
    file.commit(out);
    return true;
}

void BcfEncoder::refuse(const bcf1_t *record) const
{
    refuseLine(record->errcode & BCF_ERR_CTG_UNDEF ? BcfContigUndeclared
                   : record->errcode & BCF_ERR_TAG_UNDEF ? BcfTagUndefined
                                                         : BcfValuesRefused,
               record);
}

void BcfEncoder::refuseLine(int problem, const bcf1_t *record) const
{
    // htslib ends each field it parsed with a NUL: the shared part's CHROM
    // starts the text.
    const QByteArray contig = record == shared || shared->rid < 0 ? QByteArray(text.data())
                                                                  : QByteArray(bcf_hdr_id2name(sharedHeader, shared->rid));
    const qint64 position = qint64(shared->pos) + 1;
    throw BcfLineRefused(refusal(problem, contig, position));
}
