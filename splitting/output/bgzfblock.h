#ifndef BGZFBLOCK_H
#define BGZFBLOCK_H

#include <cstddef>
#include <cstdint>

// Compresses size bytes (at most BGZF_BLOCK_SIZE; none makes the end-of-file
// block) into one BGZF block at block, which holds BGZF_MAX_BLOCK_SIZE
// bytes; returns the block's size, 0 on failure. Level 1 is for speed: it
// goes through ISA-L where the build has it, every other level through
// htslib's bgzf_compress (libdeflate).
size_t compressBgzfBlock(uint8_t *block, const char *data, size_t size, int level);

// The library that compresses level 1, with its version where known.
const char *levelOneDeflate();

#endif // BGZFBLOCK_H
