/*
 * Serves read() from the text that fill() adds, and calls it again only once all of that is handed
 * out.
 */
#include "textsource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

TextSource::~TextSource()
{
    std::free(text.s);
}

ssize_t TextSource::read(char *into, size_t size)
{
    while (taken == text.l) {
        if (ended)
            return endResult;
        text.l = 0;
        taken = 0;
        // Text added by the last fill() still goes out before endResult is returned.
        if (const int result = fill(); result <= 0) {
            ended = true;
            endResult = result;
        }
    }
    const size_t n = std::min(size, text.l - taken);
    std::memcpy(into, text.s + taken, n);
    taken += n;
    return ssize_t(n);
}

void TextSource::restartText()
{
    text.l = 0;
    taken = 0;
    ended = false;
    endResult = 0;
}
