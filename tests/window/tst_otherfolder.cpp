#include "filedialoganswerer.h"
#include "mainwindowprobe.h"
#include "vcffixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int runTimeout = 20000;
const QString refused = QStringLiteral("Unable to create directory");
const QString cancelled = QStringLiteral("Unable to create directory: choose another folder in Choices");

// A file by the name of the folder stops the folder being made, also for
// root, whom permissions do not stop.
bool block(const QString &path)
{
    // Opening for writing creates an empty file, which stays when the QFile closes; false means
    // that even this failed.
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

QStringList entries(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// When no folder can be made beside the input, the window asks for another
// and runs there.
class OtherFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void offersAnotherFolder_data();
    void offersAnotherFolder();
    void tellsWhyNoFolder_data();
    void tellsWhyNoFolder();

private:
    QTemporaryDir share;
    QTemporaryDir elsewhere;
    QString input;
    QStringList blocked;
    MainWindow *window = nullptr;
    Ui::MainWindow *ui = nullptr;
};

void OtherFolderTest::init()
{
    QVERIFY(share.isValid());
    QVERIFY(elsewhere.isValid());
    input = share.filePath(QStringLiteral("cohort.vcf"));
    QVERIFY(VcfFixture(3, 40).writeTo(input));
    QVERIFY(block(input + QStringLiteral("_samples")));
    // With the unnumbered name this takes ten names, cohort.vcf_samples and cohort.vcf_samples2 to
    // cohort.vcf_samples10; one of them left free would let the run go ahead without asking.
    for (int number = 2; number <= 10; ++number)
        QVERIFY(block(input + QStringLiteral("_samples") + QString::number(number)));
    blocked = entries(share.path());
    window = new MainWindow;
    ui = &MainWindowProbe::form(*window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void OtherFolderTest::cleanup()
{
    delete window;
    window = nullptr;
    for (const QString &name : entries(elsewhere.path()))
        QVERIFY(QDir(elsewhere.filePath(name)).removeRecursively() || QFile::remove(elsewhere.filePath(name)));
}

void OtherFolderTest::offersAnotherFolder_data()
{
    QTest::addColumn<bool>("choose");
    QTest::addColumn<bool>("chosenRefused");
    QTest::addColumn<QString>("status");

    QTest::newRow("folder chosen") << true << false << "Done";
    QTest::newRow("dialog cancelled") << false << false << cancelled;
    // Asked once: a folder the user chose is not followed by another dialog.
    QTest::newRow("chosen folder refused too") << true << true << refused;
}

void OtherFolderTest::offersAnotherFolder()
{
    QFETCH(bool, choose);
    QFETCH(bool, chosenRefused);
    QFETCH(QString, status);

    const QString samples = elsewhere.filePath(QStringLiteral("cohort.vcf_samples"));
    if (chosenRefused)
        QVERIFY(block(samples));
    FileDialogAnswerer answerer(ui->statusLabel, choose ? elsewhere.path() : QString());
    ui->vcfFileLoc->setText(input);
    QTest::mouseClick(ui->splitButton, Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(answerer.messageBoxes.size(), 1, runTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowProbe::splitRunning(*window), runTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(ui->statusLabel->text(), status, runTimeout);
    // Cancelled at the reason, no folder dialog follows.
    QCOMPARE(answerer.sightings.size(), choose ? 1 : 0);
    if (choose) {
        const FileDialogAnswerer::Sighting &dialog = answerer.sightings.first();
        QCOMPARE(dialog.parent, window);
        QCOMPARE(dialog.caption,
                 QStringLiteral("No folder can be made beside the input: choose where the sample files go"));
        QCOMPARE(dialog.statusText, refused);
        // From beside the input, not the program's working folder.
        QCOMPARE(dialog.directory, QFileInfo(input).absolutePath());
    }
    QCOMPARE(answerer.messageBoxes.size(), 1);
    QCOMPARE(entries(share.path()), blocked);
    const bool done = choose && !chosenRefused;
    QCOMPARE(QFileInfo(samples).isDir(), done);
    if (done)
        QCOMPARE(entries(samples), (QStringList{"S1.vcf", "S2.vcf", "S3.vcf"}));
}

void OtherFolderTest::tellsWhyNoFolder_data()
{
    QTest::addColumn<QString>("name");  // of the input, beside the blocked one
    QTest::addColumn<QString>("reason");

    QTest::newRow("eleventh run beside one input")
        << "cohort.vcf" << "cohort.vcf_samples to cohort.vcf_samples10: all 10 exist already";
    // Refused for another reason than a name taken: no folder name fits.
    const QString longName = QString(244, QLatin1Char('n')) + QStringLiteral(".vcf");
    QTest::newRow("folder name too long") << longName << longName + "_samples10: File name too long";
}

// The box before the folder dialog says why no folder could be made and
// what to do; cancelled, the status line says where to choose one later.
void OtherFolderTest::tellsWhyNoFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    const QString path = share.filePath(name);
    QVERIFY(QFileInfo::exists(path) || VcfFixture(3, 40).writeTo(path));
    FileDialogAnswerer answerer(ui->statusLabel);
    ui->vcfFileLoc->setText(path);
    QTest::mouseClick(ui->splitButton, Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(answerer.messageBoxes.size(), 1, runTimeout);
    const FileDialogAnswerer::MessageBoxSighting &box = answerer.messageBoxes.first();
    QCOMPARE(box.title, QStringLiteral("No folder beside the input"));
    QCOMPARE(box.text, QStringLiteral("The sample folder cannot be made beside the input."));
    QCOMPARE(box.informativeText, share.filePath(reason) + QStringLiteral("\n\nChoose another folder for the sample "
                                                                           "files, one you can write to. If you "
                                                                           "cancel, you can choose one later in "
                                                                           "Choices."));
    QTRY_COMPARE_WITH_TIMEOUT(ui->statusLabel->text(), cancelled, runTimeout);
    QVERIFY(!MainWindowProbe::splitRunning(*window));
    QVERIFY(answerer.sightings.isEmpty());
    QCOMPARE(ui->statusLabel->toolTip(), share.filePath(reason));
    QFile::remove(share.filePath(name));
}

QTEST_MAIN(OtherFolderTest)
#include "tst_otherfolder.moc"
