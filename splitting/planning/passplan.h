#ifndef PASSPLAN_H
#define PASSPLAN_H

#include <cstddef>

// How the sample files are written: in one pass over the input when all can
// be open at once, otherwise in passes over groups of samples.
struct PassPlan
{
    int samplesPerPass = 0;
    int passes = 0;
};

enum class PassRefusal {
    None,
    // A pipe can be read only once, so all its samples' files must fit in
    // one pass.
    PipeTooWide,
};

// How many sample files one pass may keep open when freeDescriptors more
// can be opened (-1: no limit known); some are left for the rest of the
// process.
int openFilesAllowed(int freeDescriptors);

// Passes of at most openFileLimit samples each, as few as can be.
PassRefusal planPasses(int sampleCount, int openFileLimit, bool seekable, PassPlan &plan);

// The buffer of each of a group's open files: a share of a fixed budget,
// larger for compressed files, whose fuller blocks compress better.
size_t sampleBufferSize(int groupSize, bool compressed);

#endif // PASSPLAN_H
