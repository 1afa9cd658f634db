#ifndef COMPRESSORMEMORY_H
#define COMPRESSORMEMORY_H

// htslib sets up a libdeflate compressor of a few hundred KiB for every BGZF
// block it makes. Under AddressSanitizer each is a fresh mapping of its own,
// unmapped again at once, which took most of the time of a fuzz run. This
// gives libdeflate its freed memory back on the next request of the same
// size instead; what the engine itself allocates is checked as before.
void reuseCompressorMemory();

#endif // COMPRESSORMEMORY_H
