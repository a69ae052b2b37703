// The about dialog: its frame and controls, the about text, placement, the
// painted version line, "HomePage", and one dialog at a time from the Help
// menu, closed either way and opened again.

#include "gui_test_main.h"

#include "about/about_dialog.h"
#include "app/app.h"
#include "app/pictures.h"
#include "app/prefs_fixture.h"
#include "editor/textarea.h"
#include "platform/controls/canvas.h"
#include "platform/controls/fonts.h"
#include "platform/msgbox_capture.h"
#include "platform/screen.h"
#include "platform/window_checks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

// Records the addresses handed to the default browser.
class BrowserRecorder : public QObject {
    Q_OBJECT
public:
    BrowserRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~BrowserRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened.append(url.toString()); }
};

struct Expected {
    const char* name;
    const char* kind;    // class name
    const char* parent;  // "" = the window
    QRect design;        // window coordinates
    const char* accessibleName;
    const char* font;  // after the Open handlers; "" = no text
    int size;
    bool bold;
};

// clang-format off
const Expected kControls[] = {
    {"Canvas1", "platform::Canvas", "", {0, 0, 512, 260}, "About Velorin", "", 0, false},
    {"EditField1", "editor::TextArea", "Canvas1", {212, -1, 301, 205}, "About text", "Helvetica", 10, false},
    {"BevelButton2", "QToolButton", "Canvas1", {11, 215, 114, 34}, "HomePage", "Helvetica", 11, true},
    {"BevelButton1", "QToolButton", "Canvas1", {406, 219, 90, 24}, "Close", "Helvetica", 11, true},
    {"Canvas3", "platform::Canvas", "Canvas1", {188, 219, 194, 30}, "Version", "", 0, false},
    {"Canvas2", "platform::Canvas", "", {0, 0, 206, 204}, "Velorin logo", "", 0, false},
};
// clang-format on

const QString kVersionText = QStringLiteral(" Velorin v1.02\r Windows 7");

// The rows and columns of an image painted on white that hold ink.
struct Ink {
    QList<std::pair<int, int>> bands;  // runs of rows with ink: first, last
    int leftmost = -1;
    int darkest = 255;
    bool allGrey = true;
};

Ink inkOf(const QImage& image) {
    Ink ink;
    int bandStart = -1;
    for (int y = 0; y <= image.height(); ++y) {
        bool rowHasInk = false;
        for (int x = 0; y < image.height() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == Qt::white)
                continue;
            rowHasInk = true;
            ink.allGrey = ink.allGrey && c.red() == c.green() && c.green() == c.blue();
            ink.darkest = std::min(ink.darkest, c.red());
            if (ink.leftmost < 0 || x < ink.leftmost)
                ink.leftmost = x;
        }
        if (rowHasInk && bandStart < 0)
            bandStart = y;
        if (!rowHasInk && bandStart >= 0) {
            ink.bands.append({bandStart, y - 1});
            bandStart = -1;
        }
    }
    return ink;
}

// What the version canvas paints, on white.
Ink versionLineOf(about_dialog* w) {
    QImage image(w->Canvas3->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    emit w->Canvas3->Paint(g);
    g.end();
    return inkOf(image);
}

}  // namespace

class TestAboutDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void frame();
    void controls_data();
    void controls();
    void aboutText();
    void selectionShowsOnlyWithFocus();
    void placement_data();
    void placement();
    void versionLine();
    void homePage();
    void closing_data();
    void closing();
    void oneAtATimeAndAgain();

private:
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<MsgBoxCapture> m_boxes;
};

void TestAboutDialog::init() {
    prefs_fixture::clearModule1();
    m_config = prefs_fixture::freshConfigFolder();
    m_boxes = std::make_unique<MsgBoxCapture>();
    platform::setMainScreenSizeOverride(QSize(1920, 1080));
    Module1::sc_wdd = 960;
    Module1::newabut = true;
}

void TestAboutDialog::cleanup() {
    QCOMPARE(m_boxes->texts, QStringList());
    m_boxes.reset();
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::setMainScreenSizeOverride(std::nullopt);
}

// Pale blue, of fixed size, with close and minimise boxes, not modal, no
// menu bar.
void TestAboutDialog::frame() {
    about_dialog* w = about_dialog::instance();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), QStringLiteral(" About Velorin"));
    QCOMPARE(w->centralWidget()->size(), QSize(512, 260));
    QCOMPARE(w->minimumSize(), QSize(512, 260));
    QCOMPARE(w->maximumSize(), QSize(512, 260));
    w->resize(400, 260);
    QCOMPARE(w->size(), QSize(512, 260));
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(w->windowModality(), Qt::NonModal);
    QCOMPARE(w->menuWidget(), nullptr);
    // Between the logo and the "HomePage" button the background shows.
    QCOMPARE(w->centralWidget()->grab().toImage().pixelColor(150, 209), QColor(240, 248, 255));
}

void TestAboutDialog::controls_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kControls)); ++i)
        QTest::addRow("%s", kControls[i].name) << i;
}

void TestAboutDialog::controls() {
    QFETCH(int, index);
    const Expected& e = kControls[index];
    about_dialog* w = about_dialog::instance();
    QWidget* content = w->centralWidget();
    auto* c = content->findChild<QWidget*>(QLatin1String(e.name));
    QVERIFY(c);
    QCOMPARE(c->metaObject()->className(), e.kind);
    QCOMPARE(c->parentWidget() == content ? QString() : c->parentWidget()->objectName(), QLatin1String(e.parent));
    QCOMPARE(QRect(c->mapTo(content, QPoint()), c->size()), e.design);
    if (*e.accessibleName)
        QCOMPARE(c->accessibleName(), QString::fromUtf8(e.accessibleName));
    // Only the about text takes the focus.
    QCOMPARE(c->focusPolicy() != Qt::NoFocus, c == w->EditField1);
    if (*e.font) {
        QCOMPARE(platform::textFont(c), QString::fromUtf8(e.font));
        QCOMPARE(c->font().pixelSize(), e.size);
        QCOMPARE(c->font().bold(), e.bold);
    }
}

// 17 lines, each ended by CR LF; it can be read and selected, not changed.
void TestAboutDialog::aboutText() {
    about_dialog* w = about_dialog::instance();
    const QByteArray text = w->EditField1->bytes();
    QCOMPARE(text, about_dialog::aboutText());
    QVERIFY(text.endsWith("\r\n"));
    QList<QByteArray> lines = text.split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.size(), 17);
    for (QByteArray& line : lines) {
        QVERIFY(line.endsWith('\r'));
        line.chop(1);
        QVERIFY(!line.contains('\r'));
    }
    const QByteArray rule(75, '-');
    QCOMPARE(lines[0], QByteArray("Velorin v1.02"));
    QCOMPARE(lines[1], QByteArray());
    QCOMPARE(lines[2], QByteArray("Thanks for all your feedback! (^^)"));
    QCOMPARE(lines[4], QByteArray("If you have any questions or comments?"));
    QCOMPARE(lines[5], QByteArray("please e-mail me!"));
    QVERIFY(lines[6].contains('@'));
    QVERIFY(lines[8].contains("Astrevale"));
    QCOMPARE(lines[9], QByteArray("Astrevale : "));
    QCOMPARE(lines[10], App::HomePage.toLatin1());
    QCOMPARE(lines[12], QByteArray("special thanks to:"));
    for (int i : {13, 14, 15})
        QCOMPARE(lines[i], QByteArray());
    for (int i : {3, 7, 11, 16})
        QCOMPARE(lines[i], rule);

    w->EditField1->setFocus();
    QTest::keyClicks(w->EditField1, QStringLiteral("typed"));
    QTest::keyClick(w->EditField1, Qt::Key_Backspace);
    QTest::keyClick(w->EditField1, Qt::Key_Delete);
    QCOMPARE(w->EditField1->bytes(), text);
}

// The about text shows its selection only while it has the focus: while
// another window is active it looks unselected, the selection kept.
void TestAboutDialog::selectionShowsOnlyWithFocus() {
    about_dialog* w = about_dialog::instance();
    editor::TextArea* text = w->EditField1;
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    text->setFocus();
    QTRY_VERIFY(text->hasFocus());
    text->selectBytes({0, 40});
    QVERIFY(highlightedPixels(text) > 0);

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!text->hasFocus());
    QCOMPARE(highlightedPixels(text), 0);

    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTRY_VERIFY(highlightedPixels(text) > 0);
}

void TestAboutDialog::placement_data() {
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<qint64>("halfWidth");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addRow("1080") << 1080 << qint64(960) << 394 << 780;
    QTest::addRow("1081 truncated") << 1081 << qint64(960) << 394 << 780;
    QTest::addRow("690") << 690 << qint64(960) << 200 << 780;
    QTest::addRow("693 truncated") << 693 << qint64(960) << 200 << 780;
    QTest::addRow("694") << 694 << qint64(960) << 201 << 780;
    QTest::addRow("400 raised to 200") << 400 << qint64(960) << 200 << 780;
    QTest::addRow("narrow screen") << 768 << qint64(320) << 238 << 140;
}

// Half the screen's height less 146, never above 200; 180 left of the
// screen's middle.
void TestAboutDialog::placement() {
    QFETCH(int, screenHeight);
    QFETCH(qint64, halfWidth);
    platform::setMainScreenSizeOverride(QSize(1920, screenHeight));
    Module1::sc_wdd = halfWidth;
    Module1::newabut = true;
    about_dialog* w = about_dialog::instance();
    QTEST(w->Top(), "top");
    QTEST(w->Left(), "left");
    QVERIFY(!Module1::newabut);
}

// " Velorin v1.02", CR, " Windows 7" in grey 12-point Helvetica, the first
// line's baseline at y 10, each line starting with a blank after x 2. The
// painted copy outlives the Close event, which empties the built one.
void TestAboutDialog::versionLine() {
    QPointer<about_dialog> w = about_dialog::instance();
    QCOMPARE(w->vrifo, kVersionText);
    QCOMPARE(w->s_u, kVersionText);

    for (const bool closed : {false, true}) {
        if (closed) {
            w->close();
            QVERIFY(w);  // deleted only once the event loop runs
            QVERIFY(w->vrifo.isEmpty());
            QCOMPARE(w->s_u, kVersionText);
        }
        const Ink ink = versionLineOf(w);
        QCOMPARE(ink.bands.size(), 2);  // two lines
        const auto [firstTop, firstBottom] = ink.bands.first();
        QVERIFY2(firstTop >= 0 && firstTop < 4, qPrintable(QString::number(firstTop)));
        QVERIFY2(firstBottom == 9 || firstBottom == 10, qPrintable(QString::number(firstBottom)));
        QVERIFY(ink.bands.last().second < w->Canvas3->height());
        QVERIFY2(ink.leftmost >= 4 && ink.leftmost <= 8, qPrintable(QString::number(ink.leftmost)));
        QVERIFY(ink.allGrey);
        QCOMPARE(ink.darkest, 107);
    }
}

// Each press opens the home page, the Help menu's address; the dialog stays.
void TestAboutDialog::homePage() {
    BrowserRecorder browser;
    about_dialog* w = about_dialog::instance();
    QTest::mouseClick(w->BevelButton2, Qt::LeftButton);
    QTest::mouseClick(w->BevelButton2, Qt::LeftButton);
    QCOMPARE(browser.opened, (QStringList{App::HomePage, App::HomePage}));
    QCOMPARE(about_dialog::existing(), w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->s_u, kVersionText);
}

void TestAboutDialog::closing_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::addRow("Close button") << false;
    QTest::addRow("close box") << true;
}

// Either way the dialog lets go of its logo, says it is closed, and goes.
void TestAboutDialog::closing() {
    QFETCH(bool, closeBox);
    QPointer<about_dialog> w = about_dialog::instance();
    QVERIFY(!w->Canvas2->backdrop().isNull());
    QVERIFY(!w->BevelButton2->icon().isNull());
    if (closeBox)
        QVERIFY(w->close());
    else
        QTest::mouseClick(w->BevelButton1, Qt::LeftButton);
    QVERIFY(w);
    QVERIFY(w->Canvas2->backdrop().isNull());
    QVERIFY(Module1::newabut);
    QCOMPARE(about_dialog::existing(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
}

// The Help command opens one dialog; while it is open the command does
// nothing, not even move it; after it closed, the command builds a new one,
// placed afresh, with the same fonts, version line and pictures.
void TestAboutDialog::oneAtATimeAndAgain() {
    App app;
    app.Event_Open();
    QVERIFY(app.handleMenu(QStringLiteral("about_menu"), 0));
    QPointer<about_dialog> first = about_dialog::existing();
    QVERIFY(first && first->isVisible());
    first->setBounds(10, 20, first->Width(), first->Height());
    QVERIFY(app.handleMenu(QStringLiteral("about_menu"), 0));
    QCOMPARE(about_dialog::existing(), first);
    QCOMPARE(QPoint(first->Left(), first->Top()), QPoint(20, 10));

    QTest::mouseClick(first->BevelButton1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(app.handleMenu(QStringLiteral("about_menu"), 0));
    about_dialog* again = about_dialog::existing();
    QVERIFY(again && again->isVisible());
    QCOMPARE(QPoint(again->Left(), again->Top()), QPoint(780, 394));
    QCOMPARE(again->s_u, kVersionText);
    QCOMPARE(again->EditField1->font().pixelSize(), 10);
    QCOMPARE(again->BevelButton1->font().pixelSize(), 11);
    QCOMPARE(again->Canvas2->backdrop().cacheKey(), Pictures::chibi_iconyou_edt_bookmark2_200x200().cacheKey());
    QVERIFY(!Module1::newabut);
}

VELORIN_GUI_TEST_MAIN(TestAboutDialog)
#include "tst_about_dialog.moc"
