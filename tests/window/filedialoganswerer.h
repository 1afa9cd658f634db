#ifndef FILEDIALOGANSWERER_H
#define FILEDIALOGANSWERER_H

#include <QFileDialog>
#include <QMessageBox>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QLabel;

// Plays the user in front of the modal file dialogs that open while it exists:
// notes what each dialog shows, then chooses the given file, or cancels when
// there is none. A message box before a file dialog is noted too, and
// answered with its accepting button when there is a file to choose. The
// code under test keeps calling the real dialog.
class FileDialogAnswerer : public QObject
{
    Q_OBJECT

public:
    struct Sighting
    {
        QWidget *parent;
        QString caption;
        QString directory;
        QStringList nameFilters;
        QString statusText;
    };

    // statusLabel is read while each dialog is open.
    explicit FileDialogAnswerer(const QLabel *statusLabel, const QString &choice = QString());

    struct MessageBoxSighting
    {
        QString title;
        QString text;
        QString informativeText;
    };

    QList<Sighting> sightings;
    QList<MessageBoxSighting> messageBoxes;

private:
    void answer();
    void answerMessageBox(QMessageBox *box);

    const QLabel *statusLabel;
    const QString choice;
    QPointer<QFileDialog> answered;
    QPointer<QMessageBox> answeredBox;
    QTimer poll;
};

#endif // FILEDIALOGANSWERER_H
