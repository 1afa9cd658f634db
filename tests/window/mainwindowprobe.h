#ifndef MAINWINDOWPROBE_H
#define MAINWINDOWPROBE_H

#include "mainwindow.h"
#include "runstatus.h"
#include "statusnote.h"
#include "ui_mainwindow.h"

class QThread;
class Worker;

// Reads MainWindow's private state for the tests; the window names it a friend.
class MainWindowProbe
{
public:
    static Ui::MainWindow &form(MainWindow &window) { return *window.ui; }
    static QThread *thread(MainWindow &window) { return window.thread; }
    static Worker *worker(MainWindow &window) { return window.worker; }
    static RunStatus *runStatus(MainWindow &window) { return window.runStatus; }
    static StatusNote *statusNote(MainWindow &window) { return window.note; }
    static bool splitRunning(MainWindow &window) { return window.splitRunning; }
};

#endif // MAINWINDOWPROBE_H
