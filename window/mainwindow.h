#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>

class QDragEnterEvent;
class QDropEvent;
class ChoicesBar;
class QThread;
class RunStatus;
class StatusNote;
class Worker;

namespace Ui {
class MainWindow;
}

// The application's only window. It takes a .vcf path by dialog, by typing or
// by drag and drop, runs one Worker at a time on a thread of its own and shows
// the worker's messages in the status line.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Puts path in the path field, shown from its beginning; nothing starts.
    void showInputPath(const QString &path);

public slots:
    void postStatus(const QString &message);
    void vcfDone();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void on_splitButton_clicked();
    void on_browseButton_clicked();

private:
    void setControlsEnabled(bool enabled);
    // Runs a Worker on path, into outputDirectory when it is given.
    void startRun(const QString &path, const QString &outputDirectory);
    void chooseOtherFolder();
    QString askOtherFolder();
    void tellFolderNotOpened(const QString &folder);
    // The status line's text; a failure's detail goes with the failure.
    void showStatus(const QString &message);
    // A new input: the last run's folder link and notes go.
    void forgetLastRun();
    // Stops the run in progress, which then tells where it left the files.
    void stopRun();
    // The choices for the next run, over the input in the path field.
    void openChoices();
    // Where the chosen folder puts the sample folder; empty: beside the input.
    QString chosenOutputDirectory(const QString &path) const;

    // Lets the tests look at the form and at the run in progress.
    friend class MainWindowProbe;

    Ui::MainWindow *ui;
    RunStatus *runStatus;
    StatusNote *note;
    ChoicesBar *choicesBar;
    QThread *thread;
    Worker *worker;
    bool splitRunning;
    bool runKeptFiles;
    bool otherFolderNeeded;
    QString runInput;
    QString runFailureDetail;  // "PATH: REASON" of the run's failure
};

#endif // MAINWINDOW_H
