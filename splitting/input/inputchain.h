#ifndef INPUTCHAIN_H
#define INPUTCHAIN_H

#include "inputopener.h"

#include <vector>

// The data lines of a run's inputs, each opened at its first data line, read
// one input after the other in the order given, as if one file.
class InputChain
{
public:
    explicit InputChain(std::vector<OpenedInput> inputs);

    int count() const { return int(inputs.size()); }
    const OpenedInput &input(int index) const { return inputs[size_t(index)]; }
    // The input the last lines came from.
    int current() const { return at; }

    // The next run of whole lines of one input (see LineReader::nextLines());
    // moves on to the next input at one's end. False at the last one's end,
    // or on a read error or a stop.
    bool nextLines(const char *&lines, size_t &size);
    // Back to the first data line of the first input, for another pass.
    bool rewind();
    // Whether every input is a regular file that rewind() can start over.
    bool isSeekable() const;
    // Fails with InputChanged when an input is no longer as it was opened.
    bool checkUnchanged();

    // Bytes of the inputs whose lines were handed out, over their sizes
    // together (0: unknown, as when one is a pipe).
    qint64 bytesRead() const;
    qint64 fileSize() const;

    bool failed() const { return lines().failed(); }
    int errorCode() const { return lines().errorCode(); }
    bool stopped() const { return lines().stopped(); }

private:
    LineReader &lines() const { return *inputs[size_t(at)].lines; }
    bool startInput(int index);

    std::vector<OpenedInput> inputs;
    int at = 0;
    // Whether each input stands at its first data line, as opened or rewound.
    std::vector<bool> atDataStart;
};

#endif // INPUTCHAIN_H
