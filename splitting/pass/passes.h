#ifndef PASSES_H
#define PASSES_H

#include "failure.h"
#include "progressscale.h"

#include <QByteArray>

#include <cstddef>

class AlleleNumbers;
class IndexWriter;
class FilterExpression;
struct FileTally;
struct InfoUpdate;
class KeptTags;
class InputChain;
class LineScreen;
class PassListener;
class SampleFileSet;

// How the passes write: the plan's pass size, the files' sample columns, the
// per-file buffer when a test sets one (0: planned), and the indexes built
// while writing, one per file, when there are.
struct PassSetup
{
    int capacity = 1;
    size_t bufferSize = 0;
    const int *columns = nullptr;
    const int *firstColumn = nullptr;  // as SamplePlan has them
    const int *highestColumn = nullptr;
    bool altOnly = false;
    const FilterExpression *filter = nullptr;  // none when null
    bool excludeFilter = false;
    const KeptTags *keptTags = nullptr;  // all tags kept when null
    const AlleleNumbers *trimAlleles = nullptr;  // ALTs no sample carries kept when null
    int threads = 2;  // that write the files, the calling one included
    IndexWriter *indexes = nullptr;
    const InfoUpdate *infoUpdate = nullptr;  // INFO as in the input when null
    FileTally *tallies = nullptr;  // one per file
    bool countGenotypes = false;
    const QByteArray *bcfHeader = nullptr;  // the header block, when the files are BCF
};

// Where a stop left the files: the first completeFiles samples' files hold
// every data line, the next partialFiles what the first partialLines data
// lines in the regions give them, the rest none.
struct StopPoint
{
    bool stopped = false;
    int completeFiles = 0;
    int partialFiles = 0;
    qint64 partialLines = 0;
    int emptyFiles = 0;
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
