/*
 * Compares a newly built MainWindow with a written-out description of its form: object tree,
 * properties, pictures, fonts, texts and geometry. The tests share one window, built before the
 * first of them, and the tables hand pointers into it to their test functions. Tests that resize
 * or click build a window of their own, so the shared one keeps its size and contents. The list
 * from members() serves both the tree test and the creation order test, so its order matters as
 * much as its values.
 */
#include "filedialoganswerer.h"
#include "mainwindowprobe.h"
#include "vcffixture.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Read directly in icon() as well, because a QIcon does not tell in which order the file stores
// its images.
const char iconPath[] = ":/Tolvane/ostrelResource/images/windowIcon.ico";

// One member of the form: what it is, whose child it is and where it sits.
struct Member
{
    // Serves as the row's tag and as the expected objectName(), so it must match the object's name
    // exactly.
    const char *name;
    QObject *object;
    // The exact class, not a base: a QLabel is also a QFrame but must be listed as QLabel.
    const char *className;
    // A widget placed in a layout is a child of the widget that the layout manages, never of the
    // layout itself.
    QObject *parent;
    QLayout *layout;    // the layout it is an item of, if any
    // It is -1 for a member that is no layout item, and is then not looked at.
    int position;       // its index in that layout
    // Checked only for layout items; empty flags let the item fill its cell.
    Qt::Alignment alignment;
    QWidget *laysOut;   // for a layout: the widget it lays out
};

} // namespace

// A freshly built window against its form: widget tree, properties, images,
// fonts, texts, geometry when resized, and the buttons' connections by name.
class MainWindowFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void widgetTree_data();
    void widgetTree();
    void membersCreatedInOrder();
    void windowParts();
    void slotsAndOverrides();
    void spacer();
    // QtTest calls the slots in the order declared here, so the size is read before
    // textsFullyVisible() shows the shared window.
    void windowSizeAndTitle();
    void objectName_data();
    void objectName();
    void icon();
    void logo();
    void fonts_data();
    void fonts();
    void headerLabelsShareOneFont();
    void texts_data();
    void texts();
    void noMnemonics();
    void frames_data();
    void frames();
    void sizePolicies_data();
    void sizePolicies();
    void minimumSizes_data();
    void minimumSizes();
    void layouts_data();
    void layouts();
    void emptyBars();
    void textsFullyVisible_data();
    void textsFullyVisible();
    void enlarging_data();
    void enlarging();
    void buttonsConnectedOnce();

private:
    // Reads the pointers in ui, so it can be called only after initTestCase(). Siblings are listed
    // in the order of their creation.
    QList<Member> members() const;

    // Owned, and shared by the tests. A test that changed it would alter what later tests see.
    MainWindow *window = nullptr;
    Ui::MainWindow *ui = nullptr;
};

// Runs before the table functions too, which already read ui to fill their rows.
void MainWindowFormTest::initTestCase()
{
    window = new MainWindow;
    ui = &MainWindowProbe::form(*window);
}

void MainWindowFormTest::cleanupTestCase()
{
    delete window;
}

QList<Member> MainWindowFormTest::members() const
{
    // The positions count the spacer: in horizontalLayout_2 it takes index 1, between statusLabel
    // at 0 and splitButton at 2. It has no entry of its own because a QSpacerItem is no QObject
    // and has neither name nor parent.
    return {
        {"centralWidget", ui->centralWidget, "QWidget", window, nullptr, -1, {}, nullptr},
        {"verticalLayout_2", ui->verticalLayout_2, "QVBoxLayout", ui->centralWidget, nullptr, -1, {}, ui->centralWidget},
        {"frame", ui->frame, "QFrame", ui->centralWidget, ui->verticalLayout_2, 0, Qt::AlignHCenter, nullptr},
        {"label", ui->label, "QLabel", ui->frame, nullptr, -1, {}, nullptr},
        {"label_2", ui->label_2, "QLabel", ui->frame, nullptr, -1, {}, nullptr},
        {"label_3", ui->label_3, "QLabel", ui->frame, nullptr, -1, {}, nullptr},
        {"frame_2", ui->frame_2, "QFrame", ui->centralWidget, ui->verticalLayout_2, 1, {}, nullptr},
        {"verticalLayout", ui->verticalLayout, "QVBoxLayout", ui->frame_2, nullptr, -1, {}, ui->frame_2},
        {"label_4", ui->label_4, "QLabel", ui->frame_2, ui->verticalLayout, 0, {}, nullptr},
        {"frame_3", ui->frame_3, "QFrame", ui->frame_2, ui->verticalLayout, 1, {}, nullptr},
        {"horizontalLayout", ui->horizontalLayout, "QHBoxLayout", ui->frame_3, nullptr, -1, {}, ui->frame_3},
        {"vcfFileLoc", ui->vcfFileLoc, "QLineEdit", ui->frame_3, ui->horizontalLayout, 0, {}, nullptr},
        {"browseButton", ui->browseButton, "QPushButton", ui->frame_3, ui->horizontalLayout, 1, {}, nullptr},
        {"frame_4", ui->frame_4, "QFrame", ui->frame_2, ui->verticalLayout, 2, {}, nullptr},
        {"horizontalLayout_2", ui->horizontalLayout_2, "QHBoxLayout", ui->frame_4, nullptr, -1, {}, ui->frame_4},
        {"statusLabel", ui->statusLabel, "QLabel", ui->frame_4, ui->horizontalLayout_2, 0, {}, nullptr},
        {"splitButton", ui->splitButton, "QPushButton", ui->frame_4, ui->horizontalLayout_2, 2, {}, nullptr},
        {"menuBar", ui->menuBar, "QMenuBar", window, nullptr, -1, {}, nullptr},
        {"statusBar", ui->statusBar, "QStatusBar", window, nullptr, -1, {}, nullptr},
    };
}

void MainWindowFormTest::widgetTree_data()
{
    // A value streamed into a row must have exactly the column's type. QObject pointers let
    // widgets and layouts share one table, at the price of the casts below.
    QTest::addColumn<QObject *>("object");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QObject *>("parent");
    QTest::addColumn<QObject *>("layout");
    QTest::addColumn<int>("position");
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::addColumn<QObject *>("laysOut");

    for (const Member &member : members()) {
        QTest::newRow(member.name) << member.object << QString::fromLatin1(member.className) << member.parent
                                   << static_cast<QObject *>(member.layout) << member.position
                                   << member.alignment << static_cast<QObject *>(member.laysOut);
    }
}

void MainWindowFormTest::widgetTree()
{
    QFETCH(QObject *, object);
    QFETCH(QString, className);
    QFETCH(QObject *, parent);
    QFETCH(QObject *, layout);
    QFETCH(int, position);
    QFETCH(Qt::Alignment, alignment);
    QFETCH(QObject *, laysOut);

    QVERIFY(object);
    QCOMPARE(object->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    QCOMPARE(object->parent(), parent);

    // The cast gives null for a null layout, so members outside a layout skip the placement
    // checks.
    if (auto *boxLayout = qobject_cast<QBoxLayout *>(layout)) {
        QLayoutItem *item = boxLayout->itemAt(position);
        QVERIFY(item);
        QCOMPARE(item->widget(), object);
        // With no stretch factors, spare room is divided by the size policies alone.
        QCOMPARE(boxLayout->stretch(position), 0);
        QCOMPARE(item->alignment(), alignment);
    }
    // In these rows the object is itself a layout. The downcast is valid because members() fills
    // laysOut with widgets only.
    if (laysOut)
        QCOMPARE(static_cast<QObject *>(static_cast<QWidget *>(laysOut)->layout()), object);
}

// setupUi creates the members in their declaration order; among siblings the
// parent's child list shows that order.
void MainWindowFormTest::membersCreatedInOrder()
{
    // Holds the last child index seen for each parent. A parent not met before counts as -1, so a
    // first child at index 0 passes.
    QHash<QObject *, int> lastIndex;
    for (const Member &member : members()) {
        // An object that is not among the parent's children gives -1, which can never be greater
        // than the last index and so fails too. Gaps are fine: children not listed in members()
        // may lie between the listed ones.
        const int index = int(member.parent->children().indexOf(member.object));
        QVERIFY2(index > lastIndex.value(member.parent, -1), member.name);
        lastIndex[member.parent] = index;
    }
}

void MainWindowFormTest::windowParts()
{
    // The header's labels sit at fixed places, in no layout.
    QVERIFY(!ui->frame->layout());
    QCOMPARE(window->centralWidget(), ui->centralWidget);
    // menuWidget() only reports what is there, whereas menuBar() would create a bar if none were
    // set.
    QCOMPARE(window->menuWidget(), ui->menuBar);
    QCOMPARE(window->statusBar(), ui->statusBar);
    // Without this flag Qt hands the window no drag or drop events at all.
    QVERIFY(window->acceptDrops());
}

// Four slots of its own, in this order and access, and nothing else in the
// meta-object: no signals, no properties.
void MainWindowFormTest::slotsAndOverrides()
{
    const QMetaObject *meta = window->metaObject();
    QCOMPARE(QString::fromLatin1(meta->className()), QStringLiteral("MainWindow"));
    QCOMPARE(meta->superClass(), &QMainWindow::staticMetaObject);
    // The offset is the number of inherited properties, so equality means that the class adds
    // none.
    QCOMPARE(meta->propertyCount(), meta->propertyOffset());

    QStringList methods;
    // Starting at the offset leaves out the methods inherited from QMainWindow and its bases.
    for (int index = meta->methodOffset(); index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        methods.append(QString::fromLatin1(method.methodSignature())
                       + (method.access() == QMetaMethod::Public ? QLatin1String(" public") : QLatin1String(" private")));
    }
    // The signatures are in normalised form, without const and reference signs. The last two names
    // must keep the pattern on_, object name, signal, since connecting by name finds the slots
    // through it; renaming a button breaks its slot without a compile error.
    const QStringList expected{"postStatus(QString) public", "vcfDone() public",
                               "on_splitButton_clicked() private", "on_browseButton_clicked() private"};
    QCOMPARE(methods, expected);
}

void MainWindowFormTest::spacer()
{
    // Index 1 is the gap between statusLabel and splitButton.
    QLayoutItem *item = ui->horizontalLayout_2->itemAt(1);
    QVERIFY(item);
    QCOMPARE(item->spacerItem(), ui->horizontalSpacer);
    QCOMPARE(ui->horizontalSpacer->sizeHint(), QSize(40, 20));
    // Expanding makes the spacer take spare width, which keeps the button at the right edge as the
    // window grows.
    QCOMPARE(ui->horizontalSpacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(ui->horizontalSpacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
}

void MainWindowFormTest::windowSizeAndTitle()
{
    QCOMPARE(window->size(), QSize(518, 284));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tolvane Ostrel"));
}

void MainWindowFormTest::objectName_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // An empty name is filled in by setupUi(), while a name given earlier is kept, as the second
    // row shows.
    QTest::newRow("unnamed") << QString() << QStringLiteral("MainWindow");
    QTest::newRow("named beforehand") << QStringLiteral("cohortWindow") << QStringLiteral("cohortWindow");
}

void MainWindowFormTest::objectName()
{
    QFETCH(QString, before);
    QFETCH(QString, after);

    // A plain QMainWindow lets the test set a name before setupUi() runs.
    QMainWindow host;
    host.setObjectName(before);
    Ui::MainWindow form;
    form.setupUi(&host);
    QCOMPARE(host.objectName(), after);
}

void MainWindowFormTest::icon()
{
    const QIcon icon = window->windowIcon();
    QVERIFY(!icon.isNull());
    QList<QSize> sizes = icon.availableSizes();
    // Sorting by width makes the comparison independent of the order in which the icon lists its
    // sizes.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    const QList<QSize> expected{{16, 16}, {32, 32}, {48, 48}, {256, 256}};
    QCOMPARE(sizes, expected);

    // The file itself, through Qt's ICO reader: 256 first, then 48, 32, 16.
    QImageReader reader(QString::fromLatin1(iconPath));
    QCOMPARE(reader.imageCount(), 4);
    const QList<int> order{256, 48, 32, 16};
    for (int image = 0; image < order.size(); ++image) {
        // The jump selects the image that the next read() returns, so the two calls must stay
        // paired.
        QVERIFY(reader.jumpToImage(image));
        const QImage picture = reader.read();
        QCOMPARE(picture.size(), QSize(order.at(image), order.at(image)));
        QVERIFY(picture.hasAlphaChannel());
    }
}

void MainWindowFormTest::logo()
{
    const QPixmap logo = ui->label->pixmap();
    QVERIFY(!logo.isNull());
    QCOMPARE(logo.size(), QSize(128, 62));
    QVERIFY(logo.hasAlphaChannel());
    // Setting a text on a QLabel clears its pixmap, so the label has to be without one to show the
    // logo.
    QVERIFY(ui->label->text().isEmpty());
    // The label is in no layout, so its geometry is already final although the window has not been
    // shown yet.
    QVERIFY(ui->frame->rect().contains(ui->label->geometry()));
}

void MainWindowFormTest::fonts_data()
{
    QTest::addColumn<QWidget *>("widget");
    QTest::addColumn<int>("pointSize");

    // Asked for at run time, so the rows without a size of their own hold whatever the platform's
    // default font is.
    const int applicationSize = QApplication::font().pointSize();
    QTest::newRow("label_2") << static_cast<QWidget *>(ui->label_2) << 22;
    QTest::newRow("label_3") << static_cast<QWidget *>(ui->label_3) << 22;
    QTest::newRow("label_4") << static_cast<QWidget *>(ui->label_4) << 10;
    QTest::newRow("splitButton") << static_cast<QWidget *>(ui->splitButton) << 15;
    QTest::newRow("browseButton") << static_cast<QWidget *>(ui->browseButton) << applicationSize;
    QTest::newRow("vcfFileLoc") << static_cast<QWidget *>(ui->vcfFileLoc) << applicationSize;
    QTest::newRow("statusLabel") << static_cast<QWidget *>(ui->statusLabel) << applicationSize;
}

// Only the size changes; family, weight and style are the application's.
void MainWindowFormTest::fonts()
{
    QFETCH(QWidget *, widget);
    QFETCH(int, pointSize);

    const QFont font = widget->font();
    const QFont application = QApplication::font();
    QCOMPARE(font.pointSize(), pointSize);
    QCOMPARE(font.family(), application.family());
    QCOMPARE(font.weight(), application.weight());
    QCOMPARE(font.style(), application.style());
}

void MainWindowFormTest::headerLabelsShareOneFont()
{
    // Compares the whole font, not just the size and the attributes that fonts() looks at.
    QCOMPARE(ui->label_2->font(), ui->label_3->font());
}

void MainWindowFormTest::texts_data()
{
    QTest::addColumn<QObject *>("object");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("text");

    // Reading texts by property name lets the window's title and the widgets' texts share one
    // test. Plain literals are stored as QString and so fit the column.
    QTest::newRow("window") << static_cast<QObject *>(window) << QByteArray("windowTitle") << "Tolvane Ostrel";
    QTest::newRow("label") << static_cast<QObject *>(ui->label) << QByteArray("text") << QString();
    QTest::newRow("label_2") << static_cast<QObject *>(ui->label_2) << QByteArray("text") << "Tolvane Genomics";
    QTest::newRow("label_3") << static_cast<QObject *>(ui->label_3) << QByteArray("text") << "Ostrel";
    QTest::newRow("label_4") << static_cast<QObject *>(ui->label_4) << QByteArray("text")
                             << "Drag and drop a .vcf file, or select a .vcf file with the Browse button:";
    QTest::newRow("browseButton") << static_cast<QObject *>(ui->browseButton) << QByteArray("text") << "Browse...";
    QTest::newRow("statusLabel") << static_cast<QObject *>(ui->statusLabel) << QByteArray("text") << QString();
    QTest::newRow("splitButton") << static_cast<QObject *>(ui->splitButton) << QByteArray("text") << "Split";
    QTest::newRow("vcfFileLoc") << static_cast<QObject *>(ui->vcfFileLoc) << QByteArray("text") << QString();
}

void MainWindowFormTest::texts()
{
    QFETCH(QObject *, object);
    QFETCH(QByteArray, property);
    QFETCH(QString, text);

    QCOMPARE(object->property(property.constData()).toString(), text);
}

void MainWindowFormTest::noMnemonics()
{
    // An ampersand in a button's text would give it an Alt shortcut, so an empty shortcut shows
    // that the text holds none.
    QVERIFY(ui->browseButton->shortcut().isEmpty());
    QVERIFY(ui->splitButton->shortcut().isEmpty());
}

void MainWindowFormTest::frames_data()
{
    QTest::addColumn<QFrame *>("frame");

    QTest::newRow("frame") << ui->frame;
    QTest::newRow("frame_2") << ui->frame_2;
    QTest::newRow("frame_3") << ui->frame_3;
    QTest::newRow("frame_4") << ui->frame_4;
}

void MainWindowFormTest::frames()
{
    QFETCH(QFrame *, frame);

    QCOMPARE(frame->frameShape(), QFrame::NoFrame);
    QCOMPARE(frame->frameShadow(), QFrame::Plain);
    // A QFrame starts with a line width of 1, so 0 shows that the form sets it.
    QCOMPARE(frame->lineWidth(), 0);
}

void MainWindowFormTest::sizePolicies_data()
{
    QTest::addColumn<QWidget *>("widget");
    QTest::addColumn<QSizePolicy::Policy>("horizontal");
    QTest::addColumn<QSizePolicy::Policy>("vertical");
    QTest::addColumn<QSizePolicy::ControlType>("controlType");

    // Assigning a newly made QSizePolicy replaces the control type along with the policies, which
    // is why this frame reports DefaultType and frame_2 does not.
    QTest::newRow("frame") << static_cast<QWidget *>(ui->frame) << QSizePolicy::Fixed << QSizePolicy::Fixed
                           << QSizePolicy::DefaultType;
    QTest::newRow("splitButton") << static_cast<QWidget *>(ui->splitButton) << QSizePolicy::Fixed
                                 << QSizePolicy::Fixed << QSizePolicy::DefaultType;
    // A frame whose policy is never set keeps Qt's frame policy.
    QTest::newRow("frame_2") << static_cast<QWidget *>(ui->frame_2) << QSizePolicy::Preferred
                             << QSizePolicy::Preferred << QSizePolicy::Frame;
}

void MainWindowFormTest::sizePolicies()
{
    QFETCH(QWidget *, widget);
    QFETCH(QSizePolicy::Policy, horizontal);
    QFETCH(QSizePolicy::Policy, vertical);
    QFETCH(QSizePolicy::ControlType, controlType);

    const QSizePolicy policy = widget->sizePolicy();
    QCOMPARE(policy.horizontalPolicy(), horizontal);
    QCOMPARE(policy.verticalPolicy(), vertical);
    QCOMPARE(policy.horizontalStretch(), 0);
    QCOMPARE(policy.verticalStretch(), 0);
    // Height for width would let a layout derive the height from the width, against the fixed
    // policies expected above.
    QVERIFY(!policy.hasHeightForWidth());
    QCOMPARE(policy.controlType(), controlType);
}

void MainWindowFormTest::minimumSizes_data()
{
    QTest::addColumn<QWidget *>("widget");
    QTest::addColumn<QSize>("minimum");

    // The header frame has no layout to give it a size hint, so with a Fixed policy this minimum
    // becomes its actual size, as enlarging() checks.
    QTest::newRow("frame") << static_cast<QWidget *>(ui->frame) << QSize(500, 100);
    // Only the width is held at a minimum; a height of 0 leaves the height to the button's own
    // hint.
    QTest::newRow("splitButton") << static_cast<QWidget *>(ui->splitButton) << QSize(150, 0);
    QTest::newRow("frame_2") << static_cast<QWidget *>(ui->frame_2) << QSize(0, 0);
}

void MainWindowFormTest::minimumSizes()
{
    QFETCH(QWidget *, widget);
    QFETCH(QSize, minimum);

    QCOMPARE(widget->minimumSize(), minimum);
}

void MainWindowFormTest::layouts_data()
{
    QTest::addColumn<QLayout *>("layout");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<int>("items");

    // Default QMargins are 0 on all four sides, so the header and frame_2 reach the edges of the
    // central widget; the inner layouts keep a border of 11.
    QTest::newRow("verticalLayout_2") << static_cast<QLayout *>(ui->verticalLayout_2) << 6 << QMargins() << 2;
    QTest::newRow("verticalLayout") << static_cast<QLayout *>(ui->verticalLayout) << 6
                                    << QMargins(11, 11, 11, 11) << 3;
    QTest::newRow("horizontalLayout") << static_cast<QLayout *>(ui->horizontalLayout) << 6
                                      << QMargins(11, 11, 11, 11) << 2;
    // Three items although only two are widgets, because the spacer counts as well.
    QTest::newRow("horizontalLayout_2") << static_cast<QLayout *>(ui->horizontalLayout_2) << 6
                                        << QMargins(11, 11, 11, 11) << 3;
}

void MainWindowFormTest::layouts()
{
    QFETCH(QLayout *, layout);
    QFETCH(int, spacing);
    QFETCH(QMargins, margins);
    QFETCH(int, items);

    QCOMPARE(layout->spacing(), spacing);
    QCOMPARE(layout->contentsMargins(), margins);
    QCOMPARE(layout->count(), items);
}

void MainWindowFormTest::emptyBars()
{
    QVERIFY(ui->menuBar->actions().isEmpty());
    QVERIFY(ui->statusBar->currentMessage().isEmpty());
}

void MainWindowFormTest::textsFullyVisible_data()
{
    QTest::addColumn<QWidget *>("widget");

    QTest::newRow("label_2") << static_cast<QWidget *>(ui->label_2);
    QTest::newRow("label_3") << static_cast<QWidget *>(ui->label_3);
    QTest::newRow("label_4") << static_cast<QWidget *>(ui->label_4);
    QTest::newRow("browseButton") << static_cast<QWidget *>(ui->browseButton);
    QTest::newRow("splitButton") << static_cast<QWidget *>(ui->splitButton);
}

// At the application's default font every text gets the room it asks for,
// inside its parent.
void MainWindowFormTest::textsFullyVisible()
{
    QFETCH(QWidget *, widget);

    // Layouts give the widgets their final sizes when the window is shown. Later rows find it
    // visible already, and the call then changes nothing.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QSize wanted = widget->sizeHint();
    QVERIFY2(widget->width() >= wanted.width() && widget->height() >= wanted.height(),
             qPrintable(QStringLiteral("%1x%2 for %3x%4").arg(widget->width()).arg(widget->height())
                            .arg(wanted.width()).arg(wanted.height())));
    // geometry() is given in the parent's coordinates, the same ones rect() uses, so the two can
    // be compared directly.
    QVERIFY(widget->parentWidget()->rect().contains(widget->geometry()));
}

void MainWindowFormTest::enlarging_data()
{
    QTest::addColumn<QSize>("size");

    QTest::newRow("as built") << QSize(518, 284);
    // The odd width makes the centring round: with a central widget 901 wide, (901 - 500) / 2
    // gives 200, leaving 201 on the right.
    QTest::newRow("wider") << QSize(901, 284);
    QTest::newRow("larger") << QSize(1200, 700);
}

// The header stays 500 x 100 at the top, centred, with its labels in place;
// frame_2 takes the rest; Split stays at the right edge, at least 150 wide.
void MainWindowFormTest::enlarging()
{
    QFETCH(QSize, size);

    MainWindow resized;
    Ui::MainWindow &form = MainWindowProbe::form(resized);
    resized.resize(size);
    resized.show();
    QVERIFY(QTest::qWaitForWindowExposed(&resized));
    // The checks below assume this size, so a window manager that imposes another one is caught
    // here first.
    QCOMPARE(resized.size(), size);

    const QWidget *central = form.centralWidget;
    QCOMPARE(form.frame->size(), QSize(500, 100));
    QCOMPARE(form.frame->y(), 0);
    QCOMPARE(form.frame->x(), (central->width() - form.frame->width()) / 2);
    // Label positions are relative to the header frame, so they must equal those in the shared
    // window even though the frame itself has moved.
    QCOMPARE(form.label->geometry(), ui->label->geometry());
    QCOMPARE(form.label_2->geometry(), ui->label_2->geometry());
    QCOMPARE(form.label_3->geometry(), ui->label_3->geometry());

    // With a height of 100 and a spacing of 6, frame_2 starts at y = 106 and gets the central
    // height less 106.
    const int below = form.frame->height() + form.verticalLayout_2->spacing();
    QCOMPARE(form.frame_2->geometry(), QRect(0, below, central->width(), central->height() - below));

    const QPushButton *split = form.splitButton;
    // QRect::right() is x + width - 1, hence the extra 1: with a margin of 11 the button's last
    // pixel column is the frame's width less 12.
    QCOMPARE(split->geometry().right(), form.frame_4->width() - 1 - form.horizontalLayout_2->contentsMargins().right());
    QVERIFY(split->width() >= 150);
    QVERIFY(split->x() > form.statusLabel->geometry().right());
}

// The form connects each button by name, once: one click, one call.
void MainWindowFormTest::buttonsConnectedOnce()
{
    // Declared before the window, so it is destroyed after it and the files outlive everything
    // that uses them.
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString input = directory.filePath(QStringLiteral("cohort.vcf"));
    QVERIFY(VcfFixture(2, 10).writeTo(input));

    MainWindow clicked;
    Ui::MainWindow &form = MainWindowProbe::form(clicked);
    clicked.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clicked));

    {
        // Has to exist before the click, since the dialog is dealt with while mouseClick() is
        // still running. The braces end its life before Split is clicked.
        FileDialogAnswerer cancel(form.statusLabel);
        QTest::mouseClick(form.browseButton, Qt::LeftButton);
        // A slot connected twice would open a second dialog and give two sightings.
        QCOMPARE(cancel.sightings.size(), 1);
    }

    // A second call would start a second run, into a second sample directory.
    form.vcfFileLoc->setText(input);
    QTest::mouseClick(form.splitButton, Qt::LeftButton);
    // Waiting here runs the event loop, through which the end of the run reaches the window.
    QTRY_VERIFY(!MainWindowProbe::splitRunning(clicked));
    // The trailing wildcard also catches a second directory whose name has something added to the
    // usual one.
    const QStringList sampleDirectories =
        QDir(directory.path()).entryList({QStringLiteral("cohort.vcf_samples*")}, QDir::Dirs);
    QCOMPARE(sampleDirectories, QStringList{QStringLiteral("cohort.vcf_samples")});
}

QTEST_MAIN(MainWindowFormTest)
#include "tst_mainwindowform.moc"
