/*
 * Turns the limit on open files and the number of samples into passes over the input and a buffer
 * size for the files.
 */
#include "passplan.h"

#include <algorithm>

namespace {

constexpr size_t outputBudget = size_t(64) << 20;
constexpr size_t compressedOutputBudget = size_t(128) << 20;
constexpr size_t minBufferSize = size_t(4) << 10;
constexpr size_t maxBufferSize = size_t(1) << 20;
// 64 MiB in buffers of 4 KiB makes 16384 files.
constexpr int openSampleCeiling = int(outputBudget / minBufferSize);
constexpr int reservedDescriptors = 16;

} // namespace

int openFilesAllowed(int freeDescriptors)
{
    if (freeDescriptors < 0)
        return openSampleCeiling;
    return std::clamp(freeDescriptors - reservedDescriptors, 1, openSampleCeiling);
}

PassRefusal planPasses(int sampleCount, int openFileLimit, bool seekable, PassPlan &plan)
{
    if (!seekable && sampleCount > openFileLimit)
        return PassRefusal::PipeTooWide;
    plan.samplesPerPass = std::min(sampleCount, openFileLimit);
    // Rounds up: 2500 samples at 1000 a pass take 3 passes. openFileLimit must be at least 1, as
    // openFilesAllowed() ensures.
    plan.passes = (sampleCount + openFileLimit - 1) / openFileLimit;
    return PassRefusal::None;
}

size_t sampleBufferSize(int groupSize, bool compressed)
{
    const size_t budget = compressed ? compressedOutputBudget : outputBudget;
    return std::clamp(budget / size_t(std::max(groupSize, 1)), minBufferSize, maxBufferSize);
}
