#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "choicesbar.h"
#include "choicesdialog.h"
#include "runstatus.h"
#include "startfolder.h"
#include "statusnote.h"
#include "worker.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QUrl>

#include <utility>

namespace {

// Exact and case-sensitive on purpose: all lower or all upper case, nothing
// in between (".vcf", ".VCF.GZ", ".BCF", not ".Vcf").
bool hasVcfSuffix(const QString &path)
{
    for (const QLatin1String suffix : {QLatin1String(".vcf"), QLatin1String(".vcf.gz"), QLatin1String(".vcf.bgz"),
                                       QLatin1String(".bcf")}) {
        if (path.endsWith(suffix) || path.endsWith(QString(suffix).toUpper()))
            return true;
    }
    return false;
}

// The local paths among the dragged URLs that pass the suffix test, in order.
QStringList vcfPaths(const QMimeData *data)
{
    QStringList paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (hasVcfSuffix(path))
            paths.append(path);
    }
    return paths;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , runStatus(nullptr)
    , note(nullptr)
    , choicesBar(nullptr)
    , thread(nullptr)
    , worker(nullptr)
    , splitRunning(false)
    , runKeptFiles(false)
    , otherFolderNeeded(false)
{
    ui->setupUi(this);
    note = new StatusNote(ui->statusBar);
    runStatus = new RunStatus(ui->statusBar);
    choicesBar = new ChoicesBar(ui->statusBar);
    connect(choicesBar, &ChoicesBar::choicesClicked, this, &MainWindow::openChoices);
    connect(runStatus, &RunStatus::stopClicked, this, &MainWindow::stopRun);
    connect(runStatus, &RunStatus::folderNotOpened, this, &MainWindow::tellFolderNotOpened);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &MainWindow::stopRun);
    setAcceptDrops(true);
}

// A run still going is stopped and waited for: no worker thread outlives the
// window, and the sample files are flushed and closed before it is gone.
MainWindow::~MainWindow()
{
    if (splitRunning) {
        worker->requestStop();
        thread->wait();
        delete thread;
        delete worker;
    }
    delete ui;
}

void MainWindow::postStatus(const QString &message)
{
    showStatus(message);
}

void MainWindow::showStatus(const QString &message)
{
    ui->statusLabel->setText(message);
    ui->statusLabel->setToolTip(QString());
    note->statusChanged();
}

void MainWindow::forgetLastRun()
{
    runStatus->forgetRun();
    note->clear();
}

// Runs on the GUI thread after every message of the run has been shown, so the
// last one stays in view.
void MainWindow::vcfDone()
{
    runStatus->runEnded(runKeptFiles);
    choicesBar->setRunning(false);
    setControlsEnabled(true);
    thread->wait();
    delete thread;
    thread = nullptr;
    delete worker;
    worker = nullptr;
    splitRunning = false;
    if (std::exchange(otherFolderNeeded, false))
        chooseOtherFolder();
}

// The files go into a new folder named as beside the input, in the folder
// the user chooses; cancelled, the status line says where to choose one later.
void MainWindow::chooseOtherFolder()
{
    const QString chosen = askOtherFolder();
    if (chosen.isEmpty()) {
        // The failure's detail stays with its message.
        ui->statusLabel->setText(tr("Unable to create directory: choose another folder in Choices"));
        return;
    }
    showStatus(QString());
    startRun(runInput, QDir(chosen).filePath(QFileInfo(runInput).fileName() + QStringLiteral("_samples")));
}

// Why no folder could be made, then the folder dialog, from the input's
// folder; empty when either is cancelled.
QString MainWindow::askOtherFolder()
{
    QMessageBox why(QMessageBox::Warning, tr("No folder beside the input"),
                    tr("The sample folder cannot be made beside the input."), QMessageBox::Cancel, this);
    why.setObjectName(QStringLiteral("otherFolderNeeded"));
    why.setInformativeText(
        tr("%1\n\nChoose another folder for the sample files, one you can write to. If you cancel, you can choose "
           "one later in Choices.")
            .arg(runFailureDetail));
    QPushButton *choose = why.addButton(tr("Choose Folder…"), QMessageBox::AcceptRole);
    why.setDefaultButton(choose);
    why.exec();
    if (why.clickedButton() != choose)
        return QString();
    return QFileDialog::getExistingDirectory(this,
                                             tr("No folder can be made beside the input: choose where the sample "
                                                "files go"),
                                             dialogStartFolder({runInput}));
}

// Whole and with the folder's path, which can be copied to open it by hand.
void MainWindow::tellFolderNotOpened(const QString &folder)
{
    auto *box = new QMessageBox(QMessageBox::Information, tr("Show files"),
                                tr("No file manager could open the sample folder."), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("folderNotOpened"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(tr("Open it yourself: %1").arg(QDir::toNativeSeparators(folder)));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->open();
}

void MainWindow::stopRun()
{
    if (!splitRunning)
        return;
    worker->requestReportedStop();
    runStatus->runStopping();
}

void MainWindow::on_splitButton_clicked()
{
    showStatus(QString());
    const QString path = ui->vcfFileLoc->text();
    if (!hasVcfSuffix(path)) {
        postStatus(tr("Please select a .vcf file"));
        return;
    }
    if (!QFile(path).exists()) {
        postStatus(tr("File not found"));
        return;
    }

    startRun(path, chosenOutputDirectory(path));
}

QString MainWindow::chosenOutputDirectory(const QString &path) const
{
    const QString folder = choicesBar->choices().outputFolder;
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QFileInfo(path).fileName() + QStringLiteral("_samples"));
}

// Window-modal, so the window keeps painting; the choices change only when
// the dialog is accepted.
void MainWindow::openChoices()
{
    if (splitRunning)
        return;
    auto *dialog = new ChoicesDialog(choicesBar->choices(), ui->vcfFileLoc->text(), this);
    dialog->setObjectName(QStringLiteral("choicesDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { choicesBar->setChoices(dialog->choices()); });
    dialog->open();
}

void MainWindow::startRun(const QString &path, const QString &outputDirectory)
{
    SplitRequest request;
    QString refused;
    if (!applyChoices(choicesBar->choices(), request, refused)) {
        postStatus(refused);
        return;
    }
    setControlsEnabled(false);
    choicesBar->setRunning(true);
    note->clear();
    splitRunning = true;
    runKeptFiles = false;
    runInput = path;
    runFailureDetail.clear();
    thread = new QThread;
    worker = new Worker;
    worker->setFileName(path);
    worker->setRequest(request);
    if (!outputDirectory.isEmpty())
        worker->setOutputDirectory(QFile::encodeName(outputDirectory));
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &Worker::process);
    // Direct, so the thread is told to quit before its event loop starts and
    // ends as soon as process() returns.
    connect(worker, &Worker::finished, thread, &QThread::quit, Qt::DirectConnection);
    connect(worker, &Worker::finished, this, &MainWindow::vcfDone);
    connect(worker, &Worker::sendProgressMsg, this, &MainWindow::postStatus);
    // A warning stays in the status bar after the status line has moved on
    // to the end of the run, until the next run or input.
    connect(worker, &Worker::sendWarning, note, &StatusNote::showNote);
    connect(worker, &Worker::sendStopReport, note, [this](const QString &report) { note->showNote(report); });
    // Queued to the run's status, before finished() reaches vcfDone().
    connect(worker, &Worker::filesKept, runStatus, [this] { runKeptFiles = true; });
    connect(worker, &Worker::otherFolderNeeded, this, [this] { otherFolderNeeded = true; });
    connect(worker, &Worker::progressed, runStatus, &RunStatus::showProgress);
    connect(worker, &Worker::filesWritten, runStatus, &RunStatus::setWrittenFiles);
    connect(worker, &Worker::sampleFolderCreated, runStatus,
            [this](const QByteArray &path) { runStatus->setFolder(QFile::decodeName(path)); });
    // Why a run failed: the path and the system's reason.
    connect(worker, &Worker::sendFailureDetail, this, [this](const QString &detail) {
        runFailureDetail = detail;
        ui->statusLabel->setToolTip(detail);
        note->showDetail(detail);
    });
    runStatus->setInput(path);
    runStatus->runStarted();
    thread->start(QThread::InheritPriority);

    // Neither running nor finished: the system gave no thread for the run.
    if (!thread->isRunning() && !thread->isFinished()) {
        postStatus(tr("Unable to start the split: no thread available"));
        vcfDone();
    }
}

void MainWindow::on_browseButton_clicked()
{
    showStatus(QString());
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Select one or more files"),
                                                          dialogStartFolder({ui->vcfFileLoc->text()}),
                                                          tr("VCF file (*.vcf *.vcf.gz *.vcf.bgz *.bcf)"));
    if (!fileName.isEmpty())
        showInputPath(fileName);
}

void MainWindow::showInputPath(const QString &path)
{
    forgetLastRun();
    ui->vcfFileLoc->setText(path);
    ui->vcfFileLoc->setCursorPosition(0);
}

// Refused during a run; otherwise accepted as soon as one dragged local file
// passes the suffix test. accept() keeps the drop action the drag proposes.
void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (splitRunning)
        return;
    if (!vcfPaths(event->mimeData()).isEmpty())
        event->accept();
}

// One matching file starts a run at once; several only fill the path field.
void MainWindow::dropEvent(QDropEvent *event)
{
    if (splitRunning)
        return;
    const QStringList paths = vcfPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    forgetLastRun();
    ui->vcfFileLoc->setText(paths.first());
    if (paths.size() == 1)
        on_splitButton_clicked();
}

// The same order both ways: splitButton, browseButton, vcfFileLoc.
void MainWindow::setControlsEnabled(bool enabled)
{
    ui->splitButton->setEnabled(enabled);
    ui->browseButton->setEnabled(enabled);
    ui->vcfFileLoc->setEnabled(enabled);
}
