#ifndef MEASURECHART_H
#define MEASURECHART_H

#include <QList>
#include <QString>
#include <QWidget>

// One measure across the files of a run, a bar each in their order, so an
// outlier shows at a glance. With more bars than the plot has pixel
// columns, each column shows the highest of its bars in a light colour over
// the lowest in the full one. The tooltip names the bar under the pointer
// (a column's highest) and its value.
class MeasureChart : public QWidget
{
    Q_OBJECT

public:
    struct Bar
    {
        QString label;
        double value = 0;  // NaN: none
        QString valueText;
    };

    explicit MeasureChart(QWidget *parent = nullptr);

    void setBars(const QList<Bar> &bars, const QString &measure);
    const QList<Bar> &bars() const { return shown; }
    QString measure() const { return measureName; }
    // The tooltip at pos, in the widget; empty where there is no bar.
    QString toolTipAt(const QPoint &pos) const;
    // "Het by file · highest HG00096: 174", above the plot.
    QString title() const;

    QSize sizeHint() const override { return {480, 180}; }
    QSize minimumSizeHint() const override { return {120, 100}; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect plotArea() const;
    // The bars pixel column x of the plot shows: [first, end).
    std::pair<int, int> barsOfColumn(int x, int width) const;
    // The one of bars [first, end) with the highest value; -1 when none has one.
    int highestOf(int first, int end) const;
    void paintColumns(QPainter &painter, const QRect &plot) const;
    void paintBars(QPainter &painter, const QRect &plot) const;

    QList<Bar> shown;
    QString measureName;
    double top = 1;
};

#endif // MEASURECHART_H
