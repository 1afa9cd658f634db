#include "mainwindow.h"
#include "processsetup.h"

#include <QApplication>
#include <QFile>

// The resource bundle (resources.qrc) is compiled in and registers itself
// before main runs, so the form finds the icon and the logo.
int main(int argc, char *argv[])
{
    prepareProcessForSplitting();
    QApplication application(argc, argv);
    MainWindow window;
    // "Open With" from a file manager: ostrel FILE (Qt has taken its own options out).
    if (argc > 1)
        window.showInputPath(QFile::decodeName(argv[1]));
    window.show();
    return application.exec();
}
