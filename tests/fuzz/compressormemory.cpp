#include "compressormemory.h"

#include <libdeflate.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// The sample files' writer threads compress at the same time. Never
// destroyed: the memory kept stays reachable until the process ends, and
// the leak check at exit comes after static destructors.
std::mutex &mutex = *new std::mutex;
std::unordered_map<void *, size_t> &sizes = *new std::unordered_map<void *, size_t>;
std::map<size_t, std::vector<void *>> &freed = *new std::map<size_t, std::vector<void *>>;

void *take(size_t size)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<void *> &kept = freed[size];
    void *memory = nullptr;
    if (kept.empty()) {
        memory = std::malloc(size);
    } else {
        memory = kept.back();
        kept.pop_back();
    }
    if (memory)
        sizes[memory] = size;
    return memory;
}

void giveBack(void *memory)
{
    if (!memory)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = sizes.find(memory);
    freed[it->second].push_back(memory);
    sizes.erase(it);
}

} // namespace

void reuseCompressorMemory()
{
    libdeflate_set_memory_allocator(take, giveBack);
}
