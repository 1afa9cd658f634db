// Draws the Ostrel window artwork into a folder. To regenerate the committed images:
//   cmake --build build --target make-artwork && build/bin/make-artwork app/images
// Nothing depends on time or chance, so every run writes the same bytes.

#include "artwork.h"
#include "icofile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make-artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-artwork OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists()) {
        std::fprintf(stderr, "make-artwork: no such folder %s\n", argv[1]);
        return 1;
    }

    const QList<IconImage> icons = renderWindowIconImages();
    bool written = writeFile(folder.filePath(logoFileName), encodeRgbaPng(renderLogo()))
        && writeFile(folder.filePath(windowIconFileName), encodeIco(icons));
    for (const IconImage &icon : icons)
        written = written && writeFile(folder.filePath(desktopIconFileName(icon.image.width())), encodeRgbaPng(icon.image));
    return written ? 0 : 1;
}
