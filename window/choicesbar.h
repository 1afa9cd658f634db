#ifndef CHOICESBAR_H
#define CHOICESBAR_H

#include "runchoices.h"

#include <QObject>

class QLabel;
class QStatusBar;
class QToolButton;

// The next run's choices in the status bar: what they are when not the
// defaults, a button that opens them and one that restores the defaults.
// They are remembered between sessions.
class ChoicesBar : public QObject
{
    Q_OBJECT

public:
    explicit ChoicesBar(QStatusBar *statusBar);

    const RunChoices &choices() const { return current; }
    // During a run the choices stay in view but cannot change.
    void setRunning(bool running);

    QLabel *summary() const { return summaryLabel; }
    QToolButton *choicesButton() const { return open; }

public slots:
    void setChoices(const RunChoices &choices);
    void restoreDefaults();

signals:
    void choicesClicked();

private:
    void show();

    QLabel *summaryLabel;
    QToolButton *open;
    QToolButton *defaults;
    RunChoices current;
    bool running = false;
};

#endif // CHOICESBAR_H
