#include "icofile.h"

#include <QBuffer>
#include <QImageWriter>

namespace {

constexpr int iconDirSize = 6;
constexpr int iconDirEntrySize = 16;
constexpr int bitmapInfoHeaderSize = 40;

void appendLe16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

void appendLe32(QByteArray &out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xff));
}

// Rows of the AND mask hold one bit per pixel and are padded to 32 bits.
int maskRowBytes(int width)
{
    return ((width + 31) / 32) * 4;
}

// A 32-bit BMP without file header: the colour rows (BGRA, bottom-up, straight
// alpha) followed by the AND mask. biHeight counts both, hence twice the height.
QByteArray encodeIconBitmap(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    const int colourBytes = width * height * 4;
    const int maskBytes = maskRowBytes(width) * height;

    QByteArray out;
    out.reserve(bitmapInfoHeaderSize + colourBytes + maskBytes);
    appendLe32(out, bitmapInfoHeaderSize);
    appendLe32(out, quint32(width));
    appendLe32(out, quint32(2 * height));
    appendLe16(out, 1);  // planes
    appendLe16(out, 32); // bits per pixel
    appendLe32(out, 0);  // BI_RGB
    appendLe32(out, quint32(colourBytes + maskBytes));
    appendLe32(out, 0);  // horizontal resolution
    appendLe32(out, 0);  // vertical resolution
    appendLe32(out, 0);  // colours used
    appendLe32(out, 0);  // important colours

    for (int y = height - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            appendLe32(out, row[x]); // 0xAARRGGBB little-endian is B, G, R, A
    }

    // Old readers ignore alpha; the mask keeps fully transparent pixels transparent for them.
    for (int y = height - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray maskRow(maskRowBytes(width), '\0');
        for (int x = 0; x < width; ++x) {
            if (qAlpha(row[x]) == 0)
                maskRow[x / 8] = char(maskRow[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(maskRow);
    }
    return out;
}

// A directory entry stores 0 for a side of 256 pixels.
quint8 directorySide(int side)
{
    return side >= 256 ? 0 : quint8(side);
}

} // namespace

QByteArray encodeRgbaPng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A format with alpha makes Qt write colour type 6 (RGBA) at 8 bits per channel.
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image.convertToFormat(QImage::Format_ARGB32)))
        return {};
    return png;
}

QByteArray encodeIco(const QList<IconImage> &images)
{
    QList<QByteArray> payloads;
    for (const IconImage &icon : images) {
        payloads.append(icon.storage == IconImage::Storage::Png ? encodeRgbaPng(icon.image)
                                                                : encodeIconBitmap(icon.image));
        if (payloads.last().isEmpty())
            return {};
    }

    QByteArray out;
    appendLe16(out, 0); // reserved
    appendLe16(out, 1); // type: icon
    appendLe16(out, quint16(images.size()));

    quint32 offset = iconDirSize + iconDirEntrySize * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const QImage &image = images.at(i).image;
        out.append(char(directorySide(image.width())));
        out.append(char(directorySide(image.height())));
        out.append(char(0)); // no palette
        out.append(char(0)); // reserved
        appendLe16(out, 1);  // planes
        appendLe16(out, 32); // bits per pixel
        appendLe32(out, quint32(payloads.at(i).size()));
        appendLe32(out, offset);
        offset += quint32(payloads.at(i).size());
    }
    for (const QByteArray &payload : payloads)
        out.append(payload);
    return out;
}
