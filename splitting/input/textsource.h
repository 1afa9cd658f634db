#ifndef TEXTSOURCE_H
#define TEXTSOURCE_H

#include "bytesource.h"

#include <htslib/kstring.h>

// Hands out the text that htslib reads or makes of a compressed file, which
// a subclass adds in pieces.
class TextSource : public ByteSource
{
public:
    ~TextSource() override;

    ssize_t read(char *into, size_t size) override;
    // Files that htslib reads are BGZF or binary: they get compressed files.
    bool wantsCompressedOutput() const override { return true; }

protected:
    // Text goes out in pieces of about this size; a longer record goes whole.
    static constexpr size_t textPiece = size_t(1) << 20;

    // Adds more to text. Returns 1 when more may follow, 0 at the end, or
    // minus a code.
    virtual int fill() = 0;
    // For a read from the start again.
    void restartText();

    kstring_t text{0, 0, nullptr};

private:
    size_t taken = 0;
    bool ended = false;
    int endResult = 0;
};

#endif // TEXTSOURCE_H
