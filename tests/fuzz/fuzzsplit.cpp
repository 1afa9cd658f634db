// libFuzzer entry point: any bytes make a case (engine settings, then the VCF
// file), and the engine must split it exactly as the reference splitter does.
// Crashes, hangs and sanitizer reports fail by themselves.

#include "compressormemory.h"
#include "splitcomparison.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    reuseCompressorMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString difference = differenceFromReference(splitCaseFromBytes(bytes));
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "The engine and the reference splitter differ: %s\n", qPrintable(difference));
        std::abort();
    }
    return 0;
}
