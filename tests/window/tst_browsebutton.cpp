#include "filedialoganswerer.h"
#include "mainwindowprobe.h"
#include "vcffixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString earlierMessage = QStringLiteral("An earlier message");

} // namespace

// Browse: where the file dialog opens, what it asks for, and what a chosen or
// cancelled dialog leaves in the window.
class BrowseButtonTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cancelledDialog_data();
    void cancelledDialog();
    void chosenFile();

private:
    void checkDialog(const FileDialogAnswerer &answerer, const QString &startDirectory) const;

    QTemporaryDir settings;
    QTemporaryDir directory;
    QTemporaryDir elsewhere;
    MainWindow *window = nullptr;
    Ui::MainWindow *ui = nullptr;
};

void BrowseButtonTest::initTestCase()
{
    // The file dialog remembers where it was last left in its settings; start
    // each run without that memory.
    QVERIFY(settings.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QVERIFY(directory.isValid());
    QVERIFY(elsewhere.isValid());
    QVERIFY(VcfFixture(2, 5).writeTo(directory.filePath(QStringLiteral("cohort.vcf"))));
    QVERIFY(QDir(directory.path()).mkdir(QStringLiteral("sub")));
    // Relative names resolve here, and here the first dialog given no start
    // directory opens.
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    QVERIFY(QDir(elsewhere.path()).mkdir(QStringLiteral("relative")));
}

void BrowseButtonTest::init()
{
    window = new MainWindow;
    ui = &MainWindowProbe::form(*window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->postStatus(earlierMessage);
}

void BrowseButtonTest::cleanup()
{
    delete window;
    window = nullptr;
}

void BrowseButtonTest::checkDialog(const FileDialogAnswerer &answerer, const QString &startDirectory) const
{
    QCOMPARE(answerer.sightings.size(), 1);
    const FileDialogAnswerer::Sighting &dialog = answerer.sightings.first();
    QCOMPARE(dialog.parent, window);
    QCOMPARE(dialog.caption, QStringLiteral("Select one or more files"));
    QCOMPARE(dialog.nameFilters, QStringList{QStringLiteral("VCF file (*.vcf *.vcf.gz *.vcf.bgz *.bcf)")});
    QCOMPARE(dialog.directory, startDirectory);
    // Cleared before the dialog opened.
    QCOMPARE(dialog.statusText, QString());
}

void BrowseButtonTest::cancelledDialog_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("startDirectory");

    const QString dir = QDir(directory.path()).absolutePath();
    // Given no start directory, the dialog opens in the current directory the
    // first time and where it was last left afterwards: both are elsewhere.
    const QString current = QDir(elsewhere.path()).absolutePath();
    QTest::newRow("empty field") << QString() << current;
    QTest::newRow("nothing at the path") << dir + "/missing/cohort.vcf" << current;
    QTest::newRow("existing directory") << dir + "/sub" << dir + "/sub";
    QTest::newRow("existing file") << dir + "/cohort.vcf" << dir;
    QTest::newRow("relative directory") << QStringLiteral("relative")
                                        << QDir(elsewhere.path()).absoluteFilePath(QStringLiteral("relative"));
}

void BrowseButtonTest::cancelledDialog()
{
    QFETCH(QString, field);
    QFETCH(QString, startDirectory);

    ui->vcfFileLoc->setText(field);
    FileDialogAnswerer cancel(ui->statusLabel);
    QTest::mouseClick(ui->browseButton, Qt::LeftButton);

    checkDialog(cancel, startDirectory);
    QCOMPARE(ui->vcfFileLoc->text(), field);
    QCOMPARE(ui->statusLabel->text(), QString());
}

// The chosen path is shown from its beginning; nothing starts by itself.
void BrowseButtonTest::chosenFile()
{
    const QString folder = QDir(directory.path()).absolutePath();
    const QString chosen = folder + QStringLiteral("/cohort.vcf");
    ui->vcfFileLoc->setText(folder);
    FileDialogAnswerer choose(ui->statusLabel, chosen);
    QTest::mouseClick(ui->browseButton, Qt::LeftButton);

    checkDialog(choose, folder);
    QCOMPARE(ui->vcfFileLoc->text(), chosen);
    QCOMPARE(ui->vcfFileLoc->cursorPosition(), 0);
    QCOMPARE(ui->statusLabel->text(), QString());
    QVERIFY(!MainWindowProbe::splitRunning(*window));
}

QTEST_MAIN(BrowseButtonTest)
#include "tst_browsebutton.moc"
