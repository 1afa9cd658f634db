#pragma once

#include <QImage>
#include <QList>
#include <QRectF>

// One blue bar behind the figure eight, centred on the middle line.
struct EmblemBar
{
    qreal centreX;
    qreal height;
};

// Shape and detail of the emblem for one image size, in pixels; small icons
// need fewer, bolder parts than the logo.
struct EmblemStyle
{
    QRectF curve;                 // bounds of the centre line of the figure eight
    qreal strokeWidth = 6;        // gold band
    qreal rimWidth = 1;           // darker edge on each side of the band
    qreal shine = 1;              // strength of the light top of the gold, 0 to 1
    qreal haloWidth = 1;          // clear gap between the band and the bars
    qreal crossingGap = 0;        // clear gap beside the upper strand at the crossing
    qreal barWidth = 4;           // whole pixels keep the sides sharp
    qreal barRadius = 1;
    QList<EmblemBar> bars;
};

// The emblem alone on a transparent image of the given size.
QImage renderEmblem(const QSize &size, const EmblemStyle &style);
