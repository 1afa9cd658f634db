#include "artwork.h"

#include "emblem.h"

namespace {

const QSize logoSize(128, 62);

// The bars stand at the centres of the two loops, at the crossing and between
// them, tallest on the right, and reach out above and below the figure eight.

EmblemStyle logoStyle()
{
    EmblemStyle style;
    style.curve = QRectF(10, 13, 108, 36);
    style.strokeWidth = 5;
    style.rimWidth = 1;
    style.haloWidth = 1.5;
    style.crossingGap = 1.5;
    style.barWidth = 6;
    style.barRadius = 1.5;
    style.bars = {{33, 56}, {49, 44}, {64, 32}, {79, 50}, {95, 62}};
    return style;
}

// Fewer, bolder parts as the icon shrinks; the crossing keeps a clear gap so
// it still reads as one strand over the other.
EmblemStyle iconStyle(int side)
{
    EmblemStyle style;
    switch (side) {
    case 256:
        style.curve = QRectF(20, 82, 216, 92);
        style.strokeWidth = 20;
        style.rimWidth = 4;
        style.haloWidth = 6;
        style.crossingGap = 6;
        style.barWidth = 20;
        style.barRadius = 5;
        style.bars = {{69, 206}, {98, 150}, {128, 124}, {158, 174}, {187, 252}};
        break;
    case 48:
        style.curve = QRectF(3.5, 15, 41, 18);
        style.strokeWidth = 4.5;
        style.rimWidth = 1;
        style.shine = 0.8;
        style.haloWidth = 1;
        style.crossingGap = 1;
        style.barWidth = 5;
        style.barRadius = 1;
        style.bars = {{13, 38}, {24, 30}, {35, 46}};
        break;
    case 32:
        style.curve = QRectF(2.5, 10.5, 27, 11);
        style.strokeWidth = 3;
        style.rimWidth = 0.5;
        style.shine = 0.5;
        style.haloWidth = 1;
        style.crossingGap = 1;
        style.barWidth = 3;
        style.barRadius = 0.5;
        style.bars = {{8.5, 26}, {16, 20}, {23.5, 32}};
        break;
    default:
        style.curve = QRectF(1, 4.5, 14, 7);
        style.strokeWidth = 1.8;
        style.rimWidth = 0.25;
        style.shine = 0.3;
        style.haloWidth = 0.8;
        style.crossingGap = 1;
        style.barWidth = 2;
        style.barRadius = 0;
        style.bars = {{4, 14}, {12, 16}};
        break;
    }
    return style;
}

} // namespace

QImage renderLogo()
{
    return renderEmblem(logoSize, logoStyle());
}

QList<IconImage> renderWindowIconImages()
{
    // Large icons as PNG keep the file small; the small ones as bitmaps suit every reader.
    QList<IconImage> images;
    images.append({renderEmblem(QSize(256, 256), iconStyle(256)), IconImage::Storage::Png});
    for (int side : {48, 32, 16})
        images.append({renderEmblem(QSize(side, side), iconStyle(side)), IconImage::Storage::Bitmap});
    return images;
}
