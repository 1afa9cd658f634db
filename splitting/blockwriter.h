#ifndef BLOCKWRITER_H
#define BLOCKWRITER_H

#include "outputfile.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// The sample files of one pass: file i belongs to sample first + i, whose
// field is the columns[first + i]-th after FORMAT (columns rise).
struct SampleGroup
{
    std::vector<OutputFile> files;
    int first = 0;
    const int *columns = nullptr;
    // A sample gets a line whose FORMAT starts with GT only when its GT holds
    // an allele index other than 0.
    bool altOnly = false;

    int last() const { return first + int(files.size()); }
};

// Writes the lines in [lines, lines + size) (each ended by LF, the last one
// perhaps not) to the files of samples [from, to) of the group. Returns false
// on a write error; the failed file tells which.
bool writeSampleLines(const char *lines, size_t size, SampleGroup &group, int from, int to);

// Writes a range of the group's samples on a thread of its own, one block of
// lines at a time, so that two cores copy into the files.
class BlockWriter
{
public:
    BlockWriter(SampleGroup &group, int from, int to);
    ~BlockWriter();
    BlockWriter(const BlockWriter &) = delete;
    BlockWriter &operator=(const BlockWriter &) = delete;

    void start(const char *lines, size_t size);
    // Waits for the block given to start(); false on a write error. What the
    // thread threw is thrown here.
    bool finish();

private:
    void run();

    SampleGroup &group;
    const int from;
    const int to;
    std::mutex mutex;
    std::condition_variable changed;
    const char *block = nullptr;
    size_t blockSize = 0;
    bool working = false;
    bool quitting = false;
    bool succeeded = true;
    std::exception_ptr thrown;
    std::thread thread;
};

#endif // BLOCKWRITER_H
