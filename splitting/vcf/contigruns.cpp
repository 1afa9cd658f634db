/*
 * Gives each distinct contig name its index in contigNames, so names() turns an id back into its
 * name.
 */
#include "contigruns.h"

#include <string_view>

int ContigRuns::idOf(const char *name, size_t size)
{
    if (lastId >= 0 && std::string_view(contigNames[size_t(lastId)]) == std::string_view(name, size))
        return lastId;
    // key is reused, so a repeated lookup needs no new string.
    key.assign(name, size);
    const auto found = ids.find(key);
    if (found != ids.end())
        return lastId = found->second;
    lastId = int(contigNames.size());
    contigNames.push_back(key);
    ids.emplace(key, lastId);
    return lastId;
}
