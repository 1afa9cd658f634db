// Prints where the path field and the Split button of a freshly shown main
// window sit, in window coordinates, one "objectName x y" line each, so the
// smoke test can click them with xdotool on the same display.
#include "mainwindow.h"

#include <QApplication>
#include <QTest>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTextStream out(stdout);
    for (const char *name : {"vcfFileLoc", "splitButton"}) {
        const QWidget *widget = window.findChild<QWidget *>(QLatin1String(name));
        if (!widget)
            return 1;
        const QPoint centre = widget->mapTo(&window, widget->rect().center());
        out << name << ' ' << centre.x() << ' ' << centre.y() << Qt::endl;
    }
    return 0;
}
