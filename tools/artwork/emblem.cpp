#include "emblem.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor goldLight(0xF4, 0xDD, 0x8C);
const QColor gold(0xC9, 0xA2, 0x27);
const QColor goldDeep(0x9A, 0x76, 0x12);
const QColor goldRim(0x6E, 0x52, 0x0A);
const QColor blueLight(0x3A, 0x6F, 0xC4);
const QColor blue(0x1F, 0x4E, 0x9A);

constexpr qreal pi = 3.14159265358979323846;
constexpr int curveSamples = 720;

// Point of the lemniscate of Bernoulli for parameter t, normalised so that it
// spans [-1, 1] in both directions. It crosses itself at t = pi/2 and 3*pi/2.
QPointF unitLemniscatePoint(qreal t)
{
    const qreal s = std::sin(t);
    const qreal c = std::cos(t);
    const qreal d = 1 + s * s;
    const qreal halfHeight = 1 / (2 * std::sqrt(2.0));
    return QPointF(c / d, s * c / d / halfHeight);
}

// Centre line of the figure eight between two parameters, stretched over bounds.
QPainterPath figureEightPath(const QRectF &bounds, qreal from, qreal to)
{
    const QPointF centre = bounds.center();
    const qreal rx = bounds.width() / 2;
    const qreal ry = bounds.height() / 2;
    const int steps = std::max(8, int(std::ceil(curveSamples * (to - from) / (2 * pi))));

    QPainterPath path;
    for (int i = 0; i <= steps; ++i) {
        const QPointF p = unitLemniscatePoint(from + (to - from) * i / steps);
        const QPointF mapped(centre.x() + p.x() * rx, centre.y() + p.y() * ry);
        if (i == 0)
            path.moveTo(mapped);
        else
            path.lineTo(mapped);
    }
    return path;
}

QPainterPath wholeFigureEight(const QRectF &bounds)
{
    QPainterPath path = figureEightPath(bounds, 0, 2 * pi);
    path.closeSubpath();
    return path;
}

QBrush verticalGradient(const QRectF &bounds, const QGradientStops &stops)
{
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setStops(stops);
    return gradient;
}

QColor mixed(const QColor &from, const QColor &to, qreal amount)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount);
}

// Less shine on small icons: a pale top would vanish against a light background.
QBrush goldBrush(const QRectF &bounds, qreal shine)
{
    return verticalGradient(bounds,
                            {{0.0, mixed(gold, goldLight, shine)}, {0.45, gold}, {1.0, goldDeep}});
}

QBrush blueBrush(const QRectF &bounds)
{
    return verticalGradient(bounds, {{0.0, blueLight}, {1.0, blue}});
}

// Rim first, band on top: the rim shows only along the edges of the band.
void strokeGoldBand(QPainter &painter, const QPainterPath &path, const QRectF &bandBounds,
                    const EmblemStyle &style, Qt::PenCapStyle cap)
{
    painter.setBrush(Qt::NoBrush);
    if (style.rimWidth > 0) {
        painter.setPen(QPen(goldRim, style.strokeWidth + 2 * style.rimWidth, Qt::SolidLine, cap,
                            Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.setPen(QPen(goldBrush(bandBounds, style.shine), style.strokeWidth, Qt::SolidLine, cap,
                        Qt::RoundJoin));
    painter.drawPath(path);
}

// Makes everything already painted under a wide stroke along path transparent.
void clearAlong(QPainter &painter, const QPainterPath &path, qreal width, Qt::PenCapStyle cap)
{
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, cap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void paintFigureEight(QPainter &painter, const QRectF &curve, const EmblemStyle &style)
{
    const qreal reach = style.strokeWidth / 2 + style.rimWidth;
    const QRectF bandBounds = curve.adjusted(-reach, -reach, reach, reach);
    strokeGoldBand(painter, wholeFigureEight(curve), bandBounds, style, Qt::RoundCap);

    // Redraw a short piece of one strand so it reads as passing over the other;
    // the span, in curve parameter, reaches well past the other strand's band.
    const qreal span = 0.32;
    const QPainterPath over = figureEightPath(curve, pi / 2 - span, pi / 2 + span);
    if (style.crossingGap > 0)
        clearAlong(painter, over, style.strokeWidth + 2 * (style.rimWidth + style.crossingGap),
                   Qt::FlatCap);
    strokeGoldBand(painter, over, bandBounds, style, Qt::FlatCap);
}

void paintBars(QPainter &painter, const QSize &size, const EmblemStyle &style)
{
    const QRectF all(QPointF(0, 0), size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blueBrush(all));
    for (const EmblemBar &bar : style.bars) {
        const qreal left = std::round(bar.centreX - style.barWidth / 2);
        const qreal top = std::round((size.height() - bar.height) / 2);
        painter.drawRoundedRect(QRectF(left, top, style.barWidth, bar.height), style.barRadius,
                                style.barRadius);
    }
}

// Clears the bars along the band so the gold sits on its own, which keeps the
// figure eight readable where a bar runs behind it.
void cutHalo(QPainter &painter, const QRectF &curve, const EmblemStyle &style)
{
    clearAlong(painter, wholeFigureEight(curve),
               style.strokeWidth + 2 * (style.rimWidth + style.haloWidth), Qt::RoundCap);
}

QImage transparentImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage renderEmblem(const QSize &size, const EmblemStyle &style)
{
    const QRectF &curve = style.curve;

    // The bars get their own layer so that cutting the halo cannot touch the gold.
    QImage bars = transparentImage(size);
    QPainter barPainter(&bars);
    barPainter.setRenderHint(QPainter::Antialiasing);
    paintBars(barPainter, size, style);
    if (style.haloWidth > 0)
        cutHalo(barPainter, curve, style);
    barPainter.end();

    QImage image = transparentImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(0, 0, bars);
    paintFigureEight(painter, curve, style);
    painter.end();
    return image;
}
