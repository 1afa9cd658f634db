#include "mainwindow.h"
#include "processsetup.h"

#include <QApplication>

// The resource bundle (resources.qrc) is compiled in and registers itself
// before main runs, so the form finds the icon and the logo.
int main(int argc, char *argv[])
{
    prepareProcessForSplitting();
    QApplication application(argc, argv);
    MainWindow window;
    window.show();
    return application.exec();
}
