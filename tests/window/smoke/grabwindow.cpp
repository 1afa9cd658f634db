// Saves a screenshot of one X window: grabwindow WINDOW-ID FILE.png
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "usage: grabwindow WINDOW-ID FILE.png" << Qt::endl;
        return 2;
    }
    bool ok = false;
    // Base 0 accepts decimal and 0x-prefixed hex numbers. Anything else clears ok, which leaves
    // the picture null and ends in exit code 1, as a failed save does; wrong usage gives 2.
    const WId window = QString::fromLocal8Bit(argv[1]).toULongLong(&ok, 0);
    const QPixmap shot = ok ? QGuiApplication::primaryScreen()->grabWindow(window) : QPixmap();
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[2]))) {
        QTextStream(stderr) << "grabwindow: no picture of window " << argv[1] << Qt::endl;
        return 1;
    }
    return 0;
}
