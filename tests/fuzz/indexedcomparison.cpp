/*
 * Checks that splitting by regions through an index gives what reading the whole file gives. One
 * VCF and one request are built from the fuzz bytes, the VCF is written twice in the same format,
 * and only the second copy gets an index. Both copies are split with the same request, then
 * messages and output files are compared. All runs in a process share one temporary folder and its
 * file names, so calls must not overlap, and each must clear what the last one left.
 */
#include "indexedcomparison.h"

#include "split.h"
#include "splittesting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/tbx.h>
#include <htslib/vcf.h>

namespace {

// At three bytes a record, input beyond 600 record bytes is ignored.
constexpr int maxRecords = 200;
const QByteArray contigs[] = {"1", "2", "HLA-A*01:01"};

int byteAt(const QByteArray &bytes, qsizetype index)
{
    // Reading past the end gives 0, so even an empty input yields a full set of settings and one
    // region.
    return index < bytes.size() ? static_cast<unsigned char>(bytes.at(index)) : 0;
}

QByteArray header()
{
    // BCF stores contigs, INFO keys and FORMAT keys as positions in the header's dictionaries, so
    // whatever record() writes must be declared here. The two samples match its two genotype
    // columns.
    QByteArray text = "##fileformat=VCFv4.2\n";
    for (const QByteArray &contig : contigs)
        text += "##contig=<ID=" + contig + ",length=100000>\n";
    return text + "##INFO=<ID=END,Number=1,Type=Integer,Description=\"End\">\n"
                  "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                  "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\n";
}

// One record from three bytes, at or after the one before: SNPs, deletions,
// insertions and symbolic deletions, END= past POS or before it.
QByteArray record(int contig, qint64 pos, int kind, int ref, int id)
{
    // REF is the first 1 to 4 bases, so it always starts with 'A': a ref of 2 gives "ACG".
    const QByteArray refBases = QByteArray("ACGTA").left(1 + ref % 4);
    QByteArray alt;
    switch (kind % 4) {
    case 0: alt = refBases.startsWith('G') ? "T" : "G"; break;
    case 1: alt = refBases.left(1); break;
    case 2: alt = refBases.left(1) + "TT"; break;
    default: alt = "<DEL>"; break;
    }
    // A deletion from a REF of one base would leave ALT the same as REF, "A" and "A"; it becomes A
    // to C instead.
    if (alt == refBases)
        alt = "C";
    QByteArray info = ".";
    // Bit 0x10 wins over 0x20. END lies 0 to 39 past POS: at POS 10, a ref of 40 gives 40 >> 2 =
    // 10, so END=20.
    if (kind & 0x10)
        info = "END=" + QByteArray::number(pos + (ref >> 2) % 40);
    else if (kind & 0x20)
        info = "END=" + QByteArray::number(pos - 1);
    return contigs[contig] + '\t' + QByteArray::number(pos) + "\tr" + QByteArray::number(id) + '\t' + refBases + '\t'
        + alt + "\t.\t.\t" + info + "\tGT\t" + (kind & 0x40 ? "0/1" : "0/0") + '\t' + (kind & 0x80 ? "1|1" : "0|0")
        + '\n';
}

QByteArray vcfOf(const QByteArray &records)
{
    QByteArray text = header();
    int contig = 0;
    qint64 pos = 1;
    // Stops before an incomplete group of three bytes, so a short tail adds no record.
    for (int i = 0; i < maxRecords && 3 * i + 2 < records.size(); ++i) {
        const int step = byteAt(records, 3 * i);
        // The top bit moves on to the next contig, and is ignored on the last. Contigs never go
        // back and positions never fall within one, which is the order indexing needs. A step of
        // 0x83 on contig "1" puts the record on "2" at 1 + 3 = 4; a step of 0 repeats the
        // position.
        if ((step & 0x80) && contig + 1 < int(std::size(contigs))) {
            ++contig;
            pos = 1;
        }
        pos += step % 8;
        text += record(contig, pos, byteAt(records, 3 * i + 2), byteAt(records, 3 * i + 1), i);
    }
    return text;
}

QList<Region> regionsOf(const QByteArray &bytes, qsizetype &used)
{
    QList<Region> regions;
    // One byte gives the count, 1 to 4, then three bytes a region give contig, start and length.
    // The bytes 0, 1, 5, 10 make one region on contig "2" from 1 + 2 * 5 = 11 to 21.
    const int count = 1 + byteAt(bytes, 0) % 4;
    for (int i = 0; i < count; ++i) {
        const qint64 from = 1 + 2 * byteAt(bytes, 1 + 3 * i + 1);
        regions.append({contigs[byteAt(bytes, 1 + 3 * i) % 3], from, from + byteAt(bytes, 1 + 3 * i + 2), {}});
    }
    // May exceed the bytes there are; the caller's mid() is then empty and the VCF has a header
    // but no records.
    used = 1 + 3 * count;
    return regions;
}

bool writeBgzf(const QString &path, const QByteArray &text)
{
    BGZF *file = bgzf_open(QFile::encodeName(path).constData(), "w");
    const bool written = file && bgzf_write(file, text.constData(), size_t(text.size())) == text.size();
    // Closing writes out what is still buffered, so its result counts too, and it happens even
    // after a short write.
    return file && bgzf_close(file) == 0 && written;
}

// The VCF text as BCF, through htslib.
bool writeBcf(const QString &vcfPath, const QString &path)
{
    htsFile *in = hts_open(QFile::encodeName(vcfPath).constData(), "r");
    htsFile *out = hts_open(QFile::encodeName(path).constData(), "wb");
    bcf_hdr_t *hdr = in ? bcf_hdr_read(in) : nullptr;
    bcf1_t *rec = bcf_init();
    bool written = hdr && out && bcf_hdr_write(out, hdr) == 0;
    while (written && bcf_read(in, hdr, rec) == 0)
        written = bcf_write(out, hdr, rec) == 0;
    bcf_destroy(rec);
    if (hdr)
        bcf_hdr_destroy(hdr);
    if (in)
        hts_close(in);
    // The close stands before `written` in the condition, so the file is closed after a failed
    // write as well.
    return out && hts_close(out) == 0 && written;
}

QString splitInto(const QString &input, const QString &output, const SplitRequest &request, QStringList &messages)
{
    // Files left by an earlier case would otherwise be read back as output of this one.
    QDir(output).removeRecursively();
    RunObserver observer;
    SplitLimits limits;
    limits.threads = 1;
    runSplit(QFile::encodeName(input), QFile::encodeName(output), observer, request, limits);
    messages += messagesOf(observer.record);
    return output;
}

} // namespace

QString indexedDifference(const QByteArray &bytes)
{
    hts_set_log_level(HTS_LOG_OFF);
    // One folder for the process, emptied at its exit.
    static const QTemporaryDir folder;
    const QString work = folder.path();
    const int settings = byteAt(bytes, 0);
    qsizetype used = 0;
    SplitRequest request;
    request.output.format = OutputFiles::Format::Plain;
    request.lines.selectRegions = true;
    // Has to run before the VCF is built, as it sets `used`, where the record bytes begin.
    request.lines.regions = regionsOf(bytes.mid(1), used);
    // The settings byte is shared: its remainder by 3 picks the overlap rule, while bits 0x08 and
    // 0x10 pick format and index. A byte of 8 means BCF with rule 2.
    request.lines.regionsOverlap = RegionOverlap(settings % 3);
    const QByteArray vcf = vcfOf(bytes.mid(1 + used));
    const bool bcf = settings & 0x08;
    const QString vcfPath = work + "/in.vcf";
    writeFile(vcfPath, vcf);
    const QString whole = work + (bcf ? "/whole.bcf" : "/whole.vcf.gz");
    const QString indexed = work + (bcf ? "/indexed.bcf" : "/indexed.vcf.gz");
    for (const QString &path : {whole, indexed}) {
        // Both kinds of index go, for both copies: the whole file must have none, and an old .tbi
        // must not stand beside a new .csi.
        QFile::remove(path + ".tbi");
        QFile::remove(path + ".csi");
        if (!(bcf ? writeBcf(vcfPath, path) : writeBgzf(path, vcf)))
            return QStringLiteral("could not write %1").arg(path);
    }
    const QByteArray indexedName = QFile::encodeName(indexed);
    // For htslib a shift of 0 asks for a .tbi and a positive one for a .csi. BCF always takes the
    // .csi.
    const int minShift = bcf || (settings & 0x10) ? 14 : 0;
    const int built = bcf ? bcf_index_build(indexedName.constData(), minShift)
                          : tbx_index_build(indexedName.constData(), minShift, &tbx_conf_vcf);
    // The records are generated in order, so a refusal to index them is itself a finding.
    if (built != 0)
        return QStringLiteral("htslib could not index the sorted input");
    QStringList wholeMessages;
    QStringList indexedMessages;
    const FileContents wholeFiles = readDirectory(splitInto(whole, work + "/whole", request, wholeMessages));
    const FileContents indexedFiles = readDirectory(splitInto(indexed, work + "/indexed", request, indexedMessages));
    if (wholeMessages != indexedMessages)
        return QStringLiteral("messages: whole %1, indexed %2").arg(wholeMessages.join('|'), indexedMessages.join('|'));
    if (wholeFiles != indexedFiles)
        return QStringLiteral("the files differ through the index (%1 regions, overlap %2)")
            .arg(request.lines.regions.size())
            .arg(settings % 3);
    return QString();
}
