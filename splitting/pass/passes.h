#ifndef PASSES_H
#define PASSES_H

#include "failure.h"
#include "filesatstop.h"
#include "passparts.h"
#include "progressscale.h"

class InputChain;
class LineScreen;
class PassListener;
class SampleFileSet;

// How the passes write: what columns each file gets, which lines it keeps,
// how they are rewritten, what is counted of them, and how the files are
// written (pass size, buffers, threads, indexes).
struct PassSetup
{
    PlanColumns plan;
    LineKeeping keep;
    LineRewriting rewrite;
    FileCounting count;
    StatsCounting stats;
    PassOutput output;
};

// Whether the passes were stopped, and where that left the files (the
// partial lines counting the data lines in the regions).
struct StopPoint
{
    bool stopped = false;
    FilesAtStop files;
};

struct PassesResult
{
    Failure failure;
    StopPoint stop;
    // The bar as the passes left it, for the index step to go on with.
    ProgressScale progress;
    qint64 progressTold = 0;
};

// Writes the data lines into the sample files, in one pass when every file
// can be open at once, otherwise in passes over groups of samples. The inputs
// stand at their first data lines.
PassesResult writeDataLines(InputChain &input, LineScreen &screen, SampleFileSet &files, const PassSetup &setup,
                            PassListener &listener);

#endif // PASSES_H
