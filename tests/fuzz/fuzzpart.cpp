// libFuzzer entry point for one part of the engine that reads outside text on
// its own; OSTREL_FUZZ_CHECK names its check, which describes what went wrong
// with the bytes or returns an empty string. Crashes, hangs and sanitizer
// reports fail by themselves.

#include "compressormemory.h"
#include "gzipcomparison.h"
#include "headercomparison.h"
#include "indexedcomparison.h"
#include "regioncomparison.h"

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
    const QString difference = OSTREL_FUZZ_CHECK(bytes);
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", OSTREL_FUZZ_TARGET, qPrintable(difference));
        std::abort();
    }
    return 0;
}
