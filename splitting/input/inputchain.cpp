/*
 * Presents several inputs as one run of lines by draining the current reader and then starting the
 * next. The current index also decides whose failure or stop is reported, and a flag for each
 * input tells whether its header is already behind it.
 */
#include "inputchain.h"

#include <algorithm>

// The parameter is moved from by the time the flags are sized, so the member is asked for its
// size.
InputChain::InputChain(std::vector<OpenedInput> inputs)
    : inputs(std::move(inputs))
    , atDataStart(this->inputs.size(), true)
{
}

bool InputChain::nextLines(const char *&lines, size_t &size)
{
    for (;;) {
        if (this->lines().nextLines(lines, size))
            return true;
        if (failed() || stopped() || at + 1 == count())
            return false;
        if (!startInput(at + 1))
            return false;
    }
}

// Makes index the current input, rewound past its header unless it stands
// at its first data line already.
bool InputChain::startInput(int index)
{
    // Set before anything can fail, so that an error below is reported from this input.
    at = index;
    if (atDataStart[size_t(index)]) {
        atDataStart[size_t(index)] = false;
        return true;
    }
    LineReader &reader = lines();
    if (!reader.checkUnchanged() || !reader.rewind())
        return false;
    const char *line;
    size_t size;
    // Skips one line more than lineCount(): for a count of 20, 21 lines.
    for (qint64 skipped = 0; skipped <= input(index).header.lineCount(); ++skipped) {
        if (!reader.nextLine(line, size))
            return false;
    }
    return true;
}

bool InputChain::rewind()
{
    // Inputs not reached yet are cleared too, and are rewound when their turn comes.
    std::fill(atDataStart.begin(), atDataStart.end(), false);
    return startInput(0);
}

bool InputChain::isSeekable() const
{
    return std::all_of(inputs.cbegin(), inputs.cend(), [](const OpenedInput &each) { return each.lines->isSeekable(); });
}

// The failure, if any, is the current input's from then on.
bool InputChain::checkUnchanged()
{
    for (int index = 0; index < count(); ++index) {
        if (!inputs[size_t(index)].lines->checkUnchanged()) {
            at = index;
            return false;
        }
    }
    return true;
}

qint64 InputChain::bytesRead() const
{
    // Finished inputs count in full: 20 bytes into the second, after a first of 100, gives 120.
    qint64 before = 0;
    for (int i = 0; i < at; ++i)
        before += inputs[size_t(i)].lines->fileSize();
    return before + lines().bytesRead();
}

qint64 InputChain::fileSize() const
{
    qint64 total = 0;
    for (const OpenedInput &each : inputs) {
        // One unknown size makes the total unknown, as a partial sum could fall below the bytes
        // read.
        if (each.lines->fileSize() <= 0)
            return 0;
        total += each.lines->fileSize();
    }
    return total;
}
