/*
 * Holds the choices for the next run and shows them through a summary label and two buttons in the
 * status bar. The constructor loads the saved choices. Later changes, including a return to the
 * defaults, go through setChoices(), which replaces the current value, saves it and redraws. What
 * is visible depends on two things, whether the choices differ from the defaults and whether a run
 * is going, and show() works it out afresh from both after each change to either.
 */
#include "choicesbar.h"

#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QToolButton>

namespace {

// Room for "4 of 2,504 samples · plain · region 20:1-1000000" and a folder's name.
constexpr int summaryWidth = 350;

// Loading and saving both open the store here, so they cannot drift apart and lose what was
// remembered.
QSettings choicesSettings()
{
    return QSettings(QStringLiteral("Tolvane"), QStringLiteral("Ostrel"));
}

} // namespace

ChoicesBar::ChoicesBar(QStatusBar *statusBar)
    : QObject(statusBar)
    , summaryLabel(new QLabel(statusBar))
    , open(new QToolButton(statusBar))
    , defaults(new QToolButton(statusBar))
{
    summaryLabel->setObjectName(QStringLiteral("choicesSummary"));
    open->setObjectName(QStringLiteral("choicesButton"));
    open->setText(tr("Choices…"));
    open->setToolTip(tr("Samples, folder, kind of file, ALT-only lines and regions of the next run"));
    defaults->setObjectName(QStringLiteral("defaultChoices"));
    defaults->setText(tr("Defaults"));
    defaults->setToolTip(tr("Every sample, beside the input, as the input, every line"));
    connect(open, &QToolButton::clicked, this, &ChoicesBar::choicesClicked);
    connect(defaults, &QToolButton::clicked, this, &ChoicesBar::restoreDefaults);
    // Leftmost of the permanent widgets, before the run's.
    statusBar->insertPermanentWidget(0, summaryLabel);
    statusBar->insertPermanentWidget(1, defaults);
    statusBar->insertPermanentWidget(2, open);
    QSettings settings = choicesSettings();
    current = loadChoices(settings);
    show();
}

void ChoicesBar::setChoices(const RunChoices &choices)
{
    current = choices;
    QSettings settings = choicesSettings();
    saveChoices(settings, current);
    show();
}

void ChoicesBar::restoreDefaults()
{
    setChoices(RunChoices());
}

void ChoicesBar::setRunning(bool isRunning)
{
    running = isRunning;
    show();
}

void ChoicesBar::show()
{
    const bool chosen = !current.isDefault();
    // The label is cut to summaryWidth pixels, so the tooltip carries the summary text uncut.
    summaryLabel->setText(
        summaryLabel->fontMetrics().elidedText(choicesShortText(current), Qt::ElideRight, summaryWidth));
    summaryLabel->setToolTip(choicesSummaryText(current));
    summaryLabel->setVisible(chosen);
    defaults->setVisible(chosen && !running);
    open->setVisible(!running);
}
