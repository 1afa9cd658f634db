#ifndef BCFENCODER_H
#define BCFENCODER_H

#include "bcfintegers.h"
#include "failure.h"
#include "filterexpr.h"
#include "outputfile.h"

#include <QByteArray>

#include <exception>
#include <vector>

struct bcf1_t;
struct bcf_hdr_t;
class TagRewriter;

// The BCF header of one file: its VCF header text (the column line naming
// its samples) as htslib encodes it; empty when htslib refuses the text.
QByteArray bcfFileHeader(const QByteArray &vcfHeader);

// What `bcftools index` gives the .csi of a BCF file with this header block:
// its depth, from the longest ##contig length, and its contig count.
struct BcfIndexShape
{
    int levels = 0;
    int contigs = 0;
};
BcfIndexShape bcfIndexShape(const QByteArray &headerBlock);

// A data line htslib would not write as BCF: a contig or tag the header does
// not declare, or values BCF cannot hold. Thrown from a scatter thread.
class BcfLineRefused : public std::exception
{
public:
    explicit BcfLineRefused(Failure failure) : why(std::move(failure)) {}
    const char *what() const noexcept override { return "BCF line refused"; }
    const Failure &failure() const { return why; }

private:
    Failure why;
};

// Writes data lines to BCF files, one encoder per writing thread. The part of
// a record all files share (CHROM to INFO) is encoded by htslib once per line
// (startLine()); each file's FORMAT part from its own samples' fields only, so
// each file's values are typed as its samples need, whatever the thread count.
class BcfEncoder
{
public:
    using Field = FilterEvaluator::Field;

    // headerBlock: the files' header lines before the column line; rewriter:
    // the kept tags' rewriter of the thread, or null.
    BcfEncoder(const QByteArray &headerBlock, const TagRewriter *rewriter);
    ~BcfEncoder();
    BcfEncoder(const BcfEncoder &) = delete;
    BcfEncoder &operator=(const BcfEncoder &) = delete;

    // fixedColumns: CHROM to FORMAT, tab-separated. Throws BcfLineRefused;
    // for numbers BCF cannot hold, write() does.
    void startLine(const char *fixedColumns, size_t size);
    // Appends the line's record for the samples in columns to file, noting it
    // for the file's index when indexed; the fields through the rewriter
    // unless rewritten already. False on a write error; throws
    // BcfLineRefused.
    bool write(OutputFile &file, const Field *fields, const int *columns, const int *columnsEnd, bool indexed,
               bool rewritten = false);

private:
    bcf_hdr_t *formatHeader(size_t samples);
    void encodeFormat(const Field *fields, const int *columns, const int *columnsEnd, bool rewritten);
    [[noreturn]] void refuse(const bcf1_t *record) const;
    [[noreturn]] void refuseLine(int problem, const bcf1_t *record) const;

    QByteArray block;
    const TagRewriter *rewriter;
    BcfIntegerCheck integers{nullptr};
    int unfitNumbers = 0;  // the line's BcfProblem with numbers BCF cannot hold, or 0
    bcf_hdr_t *sharedHeader = nullptr;
    std::vector<bcf_hdr_t *> formatHeaders;  // by sample count
    bcf1_t *shared = nullptr;
    bcf1_t *format = nullptr;
    std::vector<char> text;                  // what htslib parses, reused
    std::vector<char> spill;                 // a record longer than the file's buffer
    const char *formatColumn = nullptr;
    size_t formatSize = 0;
};

#endif // BCFENCODER_H
