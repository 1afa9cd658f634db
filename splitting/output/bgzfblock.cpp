#include "bgzfblock.h"

#include <htslib/bgzf.h>

#ifdef OSTREL_HAVE_ISAL
#include <isa-l.h>

#include <cstddef>
#include <cstring>
#include <memory>
#endif

namespace {

size_t compressWithHtslib(uint8_t *block, const char *data, size_t size, int level)
{
    size_t blockSize = BGZF_MAX_BLOCK_SIZE;
    return bgzf_compress(block, &blockSize, data, size, level) == 0 ? blockSize : 0;
}

#ifdef OSTREL_HAVE_ISAL

// BGZF's gzip header: FEXTRA with the BC field, whose BSIZE (the block's
// size less one) follows.
constexpr uint8_t bgzfHeader[] = {0x1f, 0x8b, 8, 4, 0, 0, 0, 0, 0, 0xff, 6, 0, 'B', 'C', 2, 0};
constexpr size_t headerSize = sizeof bgzfHeader + 2;
// CRC32 and ISIZE.
constexpr size_t trailerSize = 8;

void putLittleEndian(uint8_t *at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

// ISA-L's level 1 keeps its hash tables here: one for each writing thread.
uint8_t *levelBuffer()
{
    thread_local const std::unique_ptr<uint8_t[]> buffer(new uint8_t[ISAL_DEF_LVL1_DEFAULT]);
    return buffer.get();
}

// The raw deflate stream of data into out; its size, or 0 when it does not
// fit outSize.
size_t deflateLevelOne(uint8_t *out, size_t outSize, const char *data, size_t size)
{
    // The init leaves state that the call reads (has_wrap_hdr, ...); zeroed,
    // so that a block depends on its text alone. The large buffers after it
    // serve other levels.
    isal_zstream stream;
    std::memset(&stream, 0, offsetof(isal_zstream, internal_state) + offsetof(isal_zstate, buffer));
    isal_deflate_stateless_init(&stream);
    stream.level = 1;
    stream.level_buf = levelBuffer();
    stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    stream.gzip_flag = IGZIP_DEFLATE;
    stream.end_of_stream = 1;
    stream.flush = NO_FLUSH;
    stream.next_in = reinterpret_cast<uint8_t *>(const_cast<char *>(data));
    stream.avail_in = uint32_t(size);
    stream.next_out = out;
    stream.avail_out = uint32_t(outSize);
    return isal_deflate_stateless(&stream) == COMP_OK ? stream.total_out : 0;
}

size_t compressWithIsal(uint8_t *block, const char *data, size_t size)
{
    const size_t deflated =
        deflateLevelOne(block + headerSize, BGZF_MAX_BLOCK_SIZE - headerSize - trailerSize, data, size);
    // ISA-L stores text that does not shrink; should it fail all the same,
    // the block is stored as bgzf_compress would.
    if (deflated == 0)
        return compressWithHtslib(block, data, size, 0);
    const size_t blockSize = headerSize + deflated + trailerSize;
    std::memcpy(block, bgzfHeader, sizeof bgzfHeader);
    putLittleEndian(block + sizeof bgzfHeader, uint32_t(blockSize - 1), 2);
    uint8_t *const trailer = block + headerSize + deflated;
    putLittleEndian(trailer, crc32_gzip_refl(0, reinterpret_cast<const uint8_t *>(data), uint64_t(size)), 4);
    putLittleEndian(trailer + 4, uint32_t(size), 4);
    return blockSize;
}

#endif

} // namespace

size_t compressBgzfBlock(uint8_t *block, const char *data, size_t size, int level)
{
#ifdef OSTREL_HAVE_ISAL
    // The end-of-file block stays the exact bytes readers look for.
    if (level == 1 && size > 0)
        return compressWithIsal(block, data, size);
#endif
    return compressWithHtslib(block, data, size, level);
}

#define OSTREL_TEXT(x) #x
#define OSTREL_NUMBER_TEXT(x) OSTREL_TEXT(x)

const char *levelOneDeflate()
{
#ifdef OSTREL_HAVE_ISAL
    return "ISA-L " OSTREL_NUMBER_TEXT(ISAL_MAJOR_VERSION) "." OSTREL_NUMBER_TEXT(
        ISAL_MINOR_VERSION) "." OSTREL_NUMBER_TEXT(ISAL_PATCH_VERSION);
#else
    return "libdeflate";
#endif
}
