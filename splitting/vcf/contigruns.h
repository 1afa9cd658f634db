#ifndef CONTIGRUNS_H
#define CONTIGRUNS_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

// Numbers the contigs of data lines in the order they first appear. Lines
// come in runs of one contig: a line of the last contig costs a compare, the
// first of a run a lookup, a new name an allocation.
class ContigRuns
{
public:
    int idOf(const char *name, size_t size);
    // The last line's contig; -1 before the first.
    int last() const { return lastId; }
    const std::vector<std::string> &names() const { return contigNames; }

private:
    std::vector<std::string> contigNames;
    std::unordered_map<std::string, int> ids;
    std::string key;
    int lastId = -1;
};

#endif // CONTIGRUNS_H
