#include "filedialoganswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

FileDialogAnswerer::FileDialogAnswerer(const QLabel *statusLabel, const QString &choice)
    : statusLabel(statusLabel)
    , choice(choice)
{
    connect(&poll, &QTimer::timeout, this, &FileDialogAnswerer::answer);
    poll.start(10);
}

// Runs inside the dialog's own event loop. A dialog still open after its
// answer, or any other modal window (such as a warning box), is closed, so a
// test that goes wrong fails instead of waiting forever.
void FileDialogAnswerer::answer()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal); box && box != answeredBox) {
        answerMessageBox(box);
        return;
    }
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    if (!dialog || dialog == answered) {
        modal->close();
        return;
    }
    answered = dialog;
    sightings.append({dialog->parentWidget(), dialog->windowTitle(), dialog->directory().absolutePath(),
                      dialog->nameFilters(), statusLabel->text()});
    if (choice.isEmpty()) {
        dialog->reject();
        return;
    }
    // Typed into the file name field, as selectFile() would race with the
    // dialog's directory listing; then Open (accept() is protected).
    auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (fileName)
        fileName->setText(choice);
    QMetaObject::invokeMethod(dialog, "accept");
}

void FileDialogAnswerer::answerMessageBox(QMessageBox *box)
{
    answeredBox = box;
    messageBoxes.append({box->windowTitle(), box->text(), box->informativeText()});
    const QList<QAbstractButton *> buttons = box->buttons();
    for (QAbstractButton *button : buttons) {
        if (!choice.isEmpty() && box->buttonRole(button) == QMessageBox::AcceptRole) {
            button->click();
            return;
        }
    }
    box->reject();
}
