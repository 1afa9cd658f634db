#ifndef REFERENCESPLITTER_H
#define REFERENCESPLITTER_H

#include <map>
#include <string>
#include <vector>

// The per-sample layout computed the plainest possible way, to check the
// engine against: the whole input is decoded into one string, cut into lines,
// and each line into fields. Slow and memory-hungry on purpose; tests only.
struct ReferenceSplit
{
    std::vector<std::string> messages;       // UTF-8, in the order sent
    std::map<std::string, std::string> files; // file name -> contents
};

// samplesPerPass: the samples written in each pass over the input (0: all at
// once); each pass sends its own progress messages.
ReferenceSplit referenceSplit(const std::string &input, size_t samplesPerPass = 0);

#endif // REFERENCESPLITTER_H
