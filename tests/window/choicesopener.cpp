/*
 * Opens the choices dialog by a simulated click; it must exist once the click returns, while
 * qWaitFor() keeps events running until its names are known.
 */
#include "choicesopener.h"

#include "choicesdialog.h"
#include "mainwindow.h"

#include <QTest>
#include <QToolButton>

ChoicesDialog *openChoicesDialog(MainWindow &window, int timeout)
{
    QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("choicesButton")), Qt::LeftButton);
    auto *dialog = window.findChild<ChoicesDialog *>(QStringLiteral("choicesDialog"));
    if (!dialog || !QTest::qWaitFor([dialog] { return dialog->namesKnown(); }, timeout))
        return nullptr;
    return dialog;
}
