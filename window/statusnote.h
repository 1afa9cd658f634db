#ifndef STATUSNOTE_H
#define STATUSNOTE_H

#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;

// The status bar's message. A note (a warning, a stop's report) stays until
// the next run or the next input; a failure's detail only as long as the
// status line shows its failure. QStatusBar draws its message unelided and
// cut off, so a label of ours takes the message's room and shows it elided,
// whole in its tooltip with the next step.
class StatusNote : public QObject
{
    Q_OBJECT

public:
    // Before the bar's other permanent widgets, so it is leftmost.
    explicit StatusNote(QStatusBar *statusBar);

    void showNote(const QString &text, const QString &nextStep = QString());
    void showDetail(const QString &detail);
    // The status line moved on: a detail goes with the failure it told of.
    void statusChanged();
    void clear();

    QLabel *label() const { return shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(const QString &text, const QString &toolTip);
    void fit();

    QStatusBar *bar;
    QLabel *shown;
    QString whole;
    bool isDetail = false;
};

#endif // STATUSNOTE_H
