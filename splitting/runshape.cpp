/*
 * Derives from a request what its output files are like: their format, their header and their
 * spread over passes. The functions keep no state between calls. filesHeaderBlock() asks
 * filesKeepGenotypes() whether allele counts belong in the header.
 */
#include "runshape.h"

#include "descriptors.h"
#include "infoupdate.h"

OutputKind outputKindOf(const OutputFiles &output, bool inputWantsCompressed)
{
    using Format = OutputFiles::Format;
    OutputKind kind;
    kind.bcf = output.writesBcf();
    kind.compressed = kind.bcf || output.format == Format::Compressed
        || (output.format == Format::SameAsInput && inputWantsCompressed);
    // Uncompressed BCF still counts as compressed: it sits in BGZF blocks, and level 0 stores the
    // bytes unpacked, whatever level the request names.
    kind.level = output.format == Format::UncompressedBcf ? 0 : output.compressionLevel;
    kind.indexed = kind.compressed && output.index != OutputFiles::Index::None
        && (output.format != Format::UncompressedBcf || output.indexUncompressedBcf);
    return kind;
}

bool filesKeepGenotypes(const LineRewrite &rewrite)
{
    return !rewrite.keepTags || rewrite.keptTags.keepsFormat("GT", 2);
}

QByteArray filesHeaderBlock(const LineRewrite &rewrite, const QByteArray &inputHeader)
{
    const QByteArray kept = rewrite.keepTags ? keptHeader(inputHeader, rewrite.keptTags) : inputHeader;
    if (!rewrite.rewritesInfo() || !filesKeepGenotypes(rewrite))
        return kept;
    return headerWithFilledTags(headerWithAlleleCounts(kept), rewrite.fillTags);
}

Failure planRunPasses(const SplitLimits &limits, int fileCount, bool seekable, PassPlan &passPlan)
{
    // A limit set in the request wins; 0 or less falls back on the descriptors free at this
    // moment, so the plan can differ between calls.
    const int openFileLimit = limits.maxOpenSamples > 0 ? limits.maxOpenSamples : openFilesAllowed(freeDescriptors());
    if (planPasses(fileCount, openFileLimit, seekable, passPlan) != PassRefusal::PipeTooWide)
        return Failure();
    Failure tooWide;
    tooWide.kind = Failure::Kind::PipeTooWide;
    tooWide.count = fileCount;
    tooWide.limit = openFileLimit;
    return tooWide;
}
