#ifndef PASSPARTS_H
#define PASSPARTS_H

// The parts of what the passes are told (PassSetup), and of what each group
// of files is given to write (SampleGroup): the request made ready for the
// scatter, as pointers to what the run holds.

#include "alttrim.h"

#include <QByteArray>

#include <cstddef>
#include <utility>

class FilterExpression;
class IndexBudget;
class InMemoryIndex;
class KeptTags;
struct FileTally;
struct InfoUpdate;
class LineCarriers;
struct SampleStats;
struct SiteStats;

// The columns each file writes, as SamplePlan has them: the plan's file i
// holds the fields columns[firstColumn[i]] up to columns[firstColumn[i + 1]]
// (counted after FORMAT), the highest of them highestColumn[i].
struct PlanColumns
{
    const int *columns = nullptr;
    const int *firstColumn = nullptr;
    const int *highestColumn = nullptr;
};

// Which data lines each file keeps.
struct LineKeeping
{
    // A line whose FORMAT starts with GT goes to a file only when one of its
    // samples' GT holds an allele index other than 0.
    bool altOnly = false;
    // A file gets a line only when the filter holds for it (when it does not,
    // with excludeFilter); none when null.
    const FilterExpression *filter = nullptr;
    bool excludeFilter = false;
};

// How each file's lines are rewritten from the input's, and encoded.
struct LineRewriting
{
    const KeptTags *keptTags = nullptr;  // all tags kept when null
    // Each file's ALT alleles that trimmed names go, when set.
    const AlleleNumbers *trimAlleles = nullptr;
    AlleleTrim trimmed;
    // Each file's INFO takes AC, AN (AF, NS) from its own genotypes, when set.
    const InfoUpdate *infoUpdate = nullptr;
    const QByteArray *bcfHeader = nullptr;  // the header block, when the files are BCF
};

// What is counted of each file's lines: by the plan's file number, the
// data lines each is given, and with countGenotypes its genotypes too.
struct FileCounting
{
    FileTally *tallies = nullptr;
    bool countGenotypes = false;
};

// What --stats counts, as bcftools stats does, whatever lines the files
// keep: every line, in the first pass, and each chosen sample once, by the
// first file of the plan that holds it. Null sites: nothing.
struct StatsCounting
{
    SiteStats *sites = nullptr;
    SampleStats *samples = nullptr;  // by the sample's place among the chosen
    LineCarriers *carriers = nullptr;
    // File i counts the samples owned[firstOwned[i]] up to
    // owned[firstOwned[i + 1]]: (column, place).
    const std::pair<int, int> *owned = nullptr;
    const int *firstOwned = nullptr;
};

// How the passes write their files and where what they make goes.
struct PassOutput
{
    int samplesPerPass = 1;      // the plan's: the files open at once
    size_t fileBufferBytes = 0;  // each open file's buffer, when a test sets it; 0: planned
    int threads = 2;             // that write the files, the calling one included
    InMemoryIndex *indexes = nullptr;  // one per file, built while writing, when there are
    int indexSavers = 1;               // the threads that save the index files after the passes
    const IndexBudget *indexBudget = nullptr;  // the indexes' memory, when they have one
};

#endif // PASSPARTS_H
