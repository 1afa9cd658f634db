#ifndef RUNSHAPE_H
#define RUNSHAPE_H

// What a run and a plan (--plan) decide alike from the request and the
// input: the kind of files and the passes.

#include "failure.h"
#include "header.h"
#include "passplan.h"
#include "split.h"

// The files a request writes for an input.
struct OutputKind
{
    bool bcf = false;
    bool compressed = false;  // BGZF: compressed VCF, and BCF of either kind
    int level = 0;            // the BGZF compression level, when compressed
    bool indexed = false;     // .tbi or .csi beside each file (unless the lines rule it out)
};

// inputWantsCompressed: the first input's ByteSource::wantsCompressedOutput(),
// for OutputFiles::Format::SameAsInput.
OutputKind outputKindOf(const OutputFiles &output, bool inputWantsCompressed);

// Files without GT have no genotypes of their own to put in INFO or count.
bool filesKeepGenotypes(const LineRewrite &rewrite);

// The files' header lines, from the inputs' together: only the kept tags'
// definitions, and AC's and AN's when each file's INFO tells its own
// genotypes.
QByteArray filesHeaderBlock(const LineRewrite &rewrite, const QByteArray &inputHeader);

// Plans passes of fileCount files, at most as many in each as may be open
// at once (SplitLimits::maxOpenSamples, else as the free descriptors allow);
// a PipeTooWide failure when the input cannot be read again.
Failure planRunPasses(const SplitLimits &limits, int fileCount, bool seekable, PassPlan &passPlan);

#endif // RUNSHAPE_H
