#include "statusnote.h"

#include <QEvent>
#include <QLabel>
#include <QStatusBar>

StatusNote::StatusNote(QStatusBar *statusBar)
    : QObject(statusBar)
    , bar(statusBar)
    , shown(new QLabel(statusBar))
{
    shown->setObjectName(QStringLiteral("statusNote"));
    // Its width is the room the bar has, never the text's.
    shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    shown->setTextFormat(Qt::PlainText);
    shown->installEventFilter(this);
    bar->addPermanentWidget(shown, 1);
}

void StatusNote::showNote(const QString &text, const QString &nextStep)
{
    isDetail = false;
    show(text, nextStep.isEmpty() ? text : text + QLatin1Char('\n') + nextStep);
}

void StatusNote::showDetail(const QString &detail)
{
    isDetail = true;
    show(detail, detail);
}

void StatusNote::statusChanged()
{
    if (isDetail)
        clear();
}

void StatusNote::clear()
{
    isDetail = false;
    show(QString(), QString());
}

// The bar keeps the whole text as its message, which is what it tells of
// itself; the label in front of it shows what fits.
void StatusNote::show(const QString &text, const QString &toolTip)
{
    whole = text;
    if (text.isEmpty())
        bar->clearMessage();
    else
        bar->showMessage(text);
    shown->setToolTip(toolTip);
    fit();
}

bool StatusNote::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

void StatusNote::fit()
{
    shown->setText(shown->fontMetrics().elidedText(whole, Qt::ElideMiddle, shown->contentsRect().width()));
}
