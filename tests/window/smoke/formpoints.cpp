// Prints where the path field, the Split button and the Choices button of a
// freshly shown main window sit, and where the sample filter, its None and
// All buttons sit in the choices dialog, each in its own window's
// coordinates, one "objectName x y" line each, so the smoke test can click
// them with xdotool on the same display.
#include "choicesdialog.h"
#include "mainwindow.h"

#include <QApplication>
#include <QTest>
#include <QTextStream>

namespace {

bool printCentres(QWidget &window, std::initializer_list<const char *> names)
{
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QTextStream out(stdout);
    for (const char *name : names) {
        const QWidget *widget = window.findChild<QWidget *>(QLatin1String(name));
        if (!widget)
            return false;
        const QPoint centre = widget->mapTo(&window, widget->rect().center());
        out << name << ' ' << centre.x() << ' ' << centre.y() << Qt::endl;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    MainWindow window;
    window.show();
    if (!printCentres(window, {"vcfFileLoc", "splitButton", "choicesButton"}))
        return 1;
    ChoicesDialog choices{RunChoices(), QString()};
    choices.show();
    return printCentres(choices, {"filterEdit", "selectNoneButton", "selectAllButton"}) ? 0 : 1;
}
