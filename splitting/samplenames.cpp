#include "samplenames.h"

namespace {

constexpr int maxStemBytes = 240;

bool isUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool isUnsafeInFileName(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || b < 0x20 || b == 0x7F;
}

} // namespace

QByteArray safeFileStem(const QByteArray &sampleName)
{
    QByteArray stem = sampleName;
    for (char &c : stem) {
        if (isUnsafeInFileName(c))
            c = '_';
    }
    // A name that is empty or starts with '.' would make a hidden file.
    if (stem.isEmpty() || stem.startsWith('.'))
        stem.prepend('_');
    if (stem.size() > maxStemBytes) {
        // Back off over at most three continuation bytes: a UTF-8 character is
        // never longer, and other encodings must not lose the whole name.
        int cut = maxStemBytes;
        while (cut > maxStemBytes - 3 && isUtf8Continuation(stem.at(cut)))
            --cut;
        stem.truncate(cut);
    }
    return stem;
}

QByteArray sampleFileName(const QByteArray &stem, int attempt, const char *extension)
{
    if (attempt <= 1)
        return stem + extension;
    return stem + '_' + QByteArray::number(attempt) + extension;
}
