/*
 * Draws one bar for each entry of shown under a title, beside a scale from 0 to top, and answers
 * tooltip requests over the plot. setBars stores the data and works out top, which the painting
 * divides by. Painting and tooltips both take the plot rectangle from plotArea, so they agree on
 * where a bar lies. barsOfColumn turns a pixel column into a range of bars and highestOf picks
 * from that range, passing over bars whose value is NaN.
 */
#include "measurechart.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr int margin = 4;

// Callers pass an otherwise that cannot change their result: 0 when looking for top, the lowest so
// far when looking for the lowest.
double valueOr(const MeasureChart::Bar &bar, double otherwise)
{
    return std::isnan(bar.value) ? otherwise : bar.value;
}

} // namespace

MeasureChart::MeasureChart(QWidget *parent)
    : QWidget(parent)
{
}

void MeasureChart::setBars(const QList<Bar> &bars, const QString &measure)
{
    shown = bars;
    measureName = measure;
    top = 0;
    for (const Bar &bar : shown)
        top = std::max(top, valueOr(bar, 0));
    // All zero still draws a scale.
    if (top <= 0)
        top = 1;
    update();
}

QString MeasureChart::toolTipAt(const QPoint &pos) const
{
    const QRect plot = plotArea();
    if (shown.isEmpty() || pos.x() < plot.left() || pos.x() > plot.right())
        return QString();
    // The test above leaves only columns inside the plot, so the width barsOfColumn divides by is
    // at least 1.
    const auto [first, end] = barsOfColumn(pos.x() - plot.left(), plot.width());
    const int bar = highestOf(first, end);
    if (bar < 0)
        return QString();
    const QString text = tr("%1: %2 %3").arg(shown[bar].label, shown[bar].valueText, measureName);
    // The count is of the bars sharing the column, those without a value included.
    return end - first > 1 ? tr("%1 (highest of %2)").arg(text).arg(end - first) : text;
}

// The highest named, the outlier a glance looks for.
QString MeasureChart::title() const
{
    const int highest = highestOf(0, int(shown.size()));
    if (highest < 0)
        return tr("%1 by file").arg(measureName);
    return tr("%1 by file · highest %2: %3").arg(measureName, shown[highest].label, shown[highest].valueText);
}

bool MeasureChart::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QString text = toolTipAt(help->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this);
    return true;
}

// The scale's numbers on the left, the measure's name above.
QRect MeasureChart::plotArea() const
{
    const QFontMetrics metrics = fontMetrics();
    const int scaleWidth = metrics.horizontalAdvance(QString::number(top, 'g', 6)) + 2 * margin;
    return rect().adjusted(scaleWidth, metrics.height() + margin, -margin, -margin);
}

std::pair<int, int> MeasureChart::barsOfColumn(int x, int width) const
{
    // Integer division shares the bars out: 1000 bars on 400 columns give column 0 the bars [0, 2)
    // and column 1 the bars [2, 5). With fewer bars than columns the range could come out empty,
    // so end is at least first + 1: of 3 bars on 300 columns, column 150 shows bar 1 alone. The
    // products are 64-bit so that many bars cannot overflow int.
    const qint64 count = shown.size();
    const int first = int(qint64(x) * count / width);
    const int end = std::max(first + 1, int(qint64(x + 1) * count / width));
    return {std::min(first, int(count)), std::min(end, int(count))};
}

int MeasureChart::highestOf(int first, int end) const
{
    int highest = -1;
    for (int bar = first; bar < end; ++bar) {
        // On a tie the earlier bar stays, as only a greater value replaces it.
        if (!std::isnan(shown[bar].value) && (highest < 0 || shown[bar].value > shown[highest].value))
            highest = bar;
    }
    return highest;
}

void MeasureChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect plot = plotArea();
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(plot.left(), 0, plot.width(), plot.top()), Qt::AlignLeft | Qt::AlignVCenter, title());
    const QRect scale(0, plot.top(), plot.left() - margin, plot.height());
    painter.drawText(scale, Qt::AlignRight | Qt::AlignTop, QString::number(top, 'g', 6));
    painter.drawText(scale, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("0"));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (shown.size() > plot.width())
        paintColumns(painter, plot);
    else
        paintBars(painter, plot);
}

// A column each: its highest bar light, its lowest over it.
void MeasureChart::paintColumns(QPainter &painter, const QRect &plot) const
{
    const QColor full = palette().color(QPalette::Highlight);
    QColor light = full;
    light.setAlphaF(0.35f);
    for (int x = 0; x < plot.width(); ++x) {
        const auto [first, end] = barsOfColumn(x, plot.width());
        const int highest = highestOf(first, end);
        if (highest < 0)
            continue;
        double lowest = shown[highest].value;
        for (int bar = first; bar < end; ++bar)
            lowest = std::min(lowest, valueOr(shown[bar], lowest));
        const int column = plot.left() + x;
        // With top at 200 and a plot 100 pixels high, a value of 50 is 25 pixels high. setBars
        // keeps top above 0.
        const auto height = [&](double value) { return int(std::lround(value / top * plot.height())); };
        // bottom() of a QRect is its last row, so the + 1 makes the bar end on that row.
        painter.fillRect(column, plot.bottom() + 1 - height(shown[highest].value), 1, height(shown[highest].value),
                         light);
        painter.fillRect(column, plot.bottom() + 1 - height(lowest), 1, height(lowest), full);
    }
}

void MeasureChart::paintBars(QPainter &painter, const QRect &plot) const
{
    // 60 bars on 300 pixels get 5 each, 4 of them painted; 100 bars get 3 each and no gap.
    const double width = double(plot.width()) / double(shown.size());
    // A gap between bars wide enough to spare one.
    const double gap = width >= 4 ? 1 : 0;
    const QColor full = palette().color(QPalette::Highlight);
    for (int bar = 0; bar < shown.size(); ++bar) {
        if (std::isnan(shown[bar].value))
            continue;
        const double height = shown[bar].value / top * plot.height();
        painter.fillRect(QRectF(plot.left() + bar * width, plot.bottom() + 1 - height, width - gap, height), full);
    }
}
