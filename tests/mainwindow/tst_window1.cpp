// The main window's 57 controls as the design gives them, at the design
// size, the smallest size and 100 pixels wider and taller; the byte count
// and the header bar's words around it.

#include "app/core/module1.h"
#include "editor/textarea.h"
#include "editor/textarea_testing.h"
#include "gui_test_main.h"
#include "mainwindow/window1.h"
#include "platform/controls/canvas.h"
#include "platform/controls/fonts.h"
#include "platform/controls/timer.h"
#include "platform/real_input.h"
#include "platform/window_checks.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <thread>

namespace {

// The content size at which the rectangles in kControls hold. The tests resize to kDesign plus a
// delta and move or stretch each rectangle by that delta, so a change here shifts what every row
// expects.
constexpr QSize kDesign(538, 576);

// One row of the table. The controls test looks the control up by its object name and compares its
// class, place in the tree, geometry, state, accessible name and font with the fields below.
struct Expected {
    const char* name;
    const char* kind;    // class name
    const char* parent;  // containing control; "" = the window
    // Counted from 1 on the nearest tab panel, not on the outer one: TextField2 has 2 for the
    // second page of TabPanel2, though TabPanel2 itself sits on page 1 of TabPanel1. 0 means
    // outside any tab panel.
    int page;
    QRect design;         // window coordinates at the design size
    // The letters combine. TabPanel2 with "wy" goes from (4, 310) sized 531 x 164 to (4, 410)
    // sized 631 x 164 when the window grows by 100 both ways. An empty string keeps the rectangle
    // fixed at every size.
    const char* follows;  // x: moves right as the window widens, w: widens; y, h likewise downwards
    // The control's own settings, whatever its parents do: Label7 is enabled although the overlay
    // around it is disabled, and controls on a page that is not in front still count as visible.
    bool visible, enabled;
    const char* caption;  // accessible name: the caption, or what the control is
    const char* font;     // "" = no text
    int size;             // 0 = the default size
    bool bold;
};

// Each control as designed, one row per control.
// clang-format off
const Expected kControls[] = {
    {"Canvas1", "platform::Canvas", "", 0, {0, 9, 417, 20}, "", true, true, "Size header", "", 0, false},
    {"Canvas3", "platform::Canvas", "", 0, {6, 12, 16, 14}, "", true, true, "Size icon", "", 0, false},
    {"TabPanel1", "QTabWidget", "", 0, {-1, 38, 542, 445}, "wh", true, true, "Main pages", "Helvetica", 11, true},
    {"Rectangle3", "QFrame", "TabPanel1", 1, {4, 133, 530, 170}, "wh", false, false, "Working overlay", "", 0, false},
    {"Canvas2", "platform::Canvas", "Rectangle3", 1, {14, 142, 20, 20}, "", false, true, "Working icon", "", 0, false},
    {"Label7", "QLabel", "Rectangle3", 1, {39, 142, 197, 20}, "", false, true, "Working", "Consolas", 12, false},
    {"TabPanel2", "QTabWidget", "TabPanel1", 1, {4, 310, 531, 164}, "wy", true, true, "Operations", "Helvetica", 11, true},
    {"GroupBox1", "QGroupBox", "TabPanel2", 1, {18, 338, 499, 56}, "wy", true, true, "Rewrite", "Helvetica", 11, true},
    {"PushButton4", "QToolButton", "GroupBox1", 1, {118, 357, 179, 24}, "xy", true, true, "Rewrite ADD_DATE", "Helvetica", 12, false},
    {"PushButton3", "QToolButton", "GroupBox1", 1, {325, 357, 179, 24}, "xy", true, true, "Rewrite LAST_MODIFIED", "Helvetica", 12, false},
    {"Label5", "QLabel", "TabPanel2", 2, {16, 347, 93, 20}, "y", true, true, "Search for", "Helvetica", 11, false},
    {"Label6", "QLabel", "TabPanel2", 2, {16, 379, 93, 20}, "y", true, true, "Replace with", "Helvetica", 11, false},
    {"TextField2", "QLineEdit", "TabPanel2", 2, {112, 345, 406, 22}, "wy", true, true, "Search for", "Consolas", 12, false},
    {"TextField3", "QLineEdit", "TabPanel2", 2, {112, 377, 406, 22}, "wy", true, true, "Replace with", "Consolas", 12, false},
    {"CheckBox1", "QCheckBox", "TabPanel2", 2, {34, 409, 111, 20}, "y", true, true, "Replace All", "Helvetica", 11, false},
    {"CheckBox2", "QCheckBox", "TabPanel2", 2, {190, 409, 130, 20}, "y", true, true, "Case Sensitive", "Helvetica", 11, false},
    {"CheckBox3", "QCheckBox", "TabPanel2", 2, {356, 409, 146, 20}, "y", true, true, "\".\" match CR/LF", "Helvetica", 11, false},
    {"BevelButton2", "QToolButton", "TabPanel2", 2, {325, 438, 179, 24}, "xy", true, true, "Replace", "Helvetica", 12, false},
    {"GroupBox2", "QGroupBox", "TabPanel2", 1, {18, 400, 499, 58}, "wy", true, true, "Delete Tags", "Helvetica", 11, true},
    {"PopupMenu1", "QComboBox", "GroupBox2", 1, {34, 421, 170, 20}, "y", true, true, "Delete Tags mode", "Consolas", 12, false},
    {"BevelButton4", "QToolButton", "GroupBox2", 1, {325, 421, 179, 24}, "xy", true, true, "Apply", "Helvetica", 12, false},
    {"TextArea1", "editor::TextArea", "TabPanel1", 1, {4, 133, 530, 170}, "wh", true, true, "Main text", "Consolas", 12, false},
    {"Label1", "QLineEdit", "TabPanel1", 1, {4, 64, 530, 39}, "w", true, true, "Imported file path", "Consolas", 11, false},
    {"HTMLview", "platform::HtmlViewer", "TabPanel1", 2, {1, 94, 536, 348}, "wh", true, true, "HTML preview", "", 0, false},
    {"ComboBox1", "QComboBox", "TabPanel1", 2, {68, 450, 80, 22}, "y", true, true, "Renderer", "Consolas", 12, false},
    {"Label8", "QLabel", "TabPanel1", 2, {5, 451, 61, 20}, "y", true, true, "Renderer", "Helvetica", 11, true},
    {"BevelButton9", "QToolButton", "TabPanel1", 1, {467, 107, 68, 22}, "x", true, true, "Clear", "Helvetica", 12, false},
    {"BevelButton3", "QToolButton", "TabPanel1", 1, {319, 107, 68, 22}, "x", true, true, "Copy", "Helvetica", 12, false},
    {"BevelButton1", "QToolButton", "TabPanel1", 1, {393, 107, 68, 22}, "x", true, true, "paste", "Helvetica", 12, false},
    {"Label10", "QLabel", "TabPanel1", 1, {33, 109, 62, 20}, "", true, true, "Source", "Helvetica", 11, true},
    {"Canvas4", "platform::Canvas", "TabPanel1", 1, {8, 111, 16, 14}, "", true, true, "Source icon", "", 0, false},
    {"BevelButton13", "QToolButton", "TabPanel1", 2, {404, 449, 126, 24}, "xy", true, true, "Open HTML File", "Helvetica", 12, false},
    {"BevelButton14", "QToolButton", "TabPanel1", 2, {270, 449, 126, 24}, "xy", true, true, "BLANK PAGE", "Helvetica", 12, false},
    {"BevelButton15", "QToolButton", "TabPanel1", 2, {167, 449, 24, 24}, "y", true, true, "Zoom out", "Consolas", 0, false},
    {"BevelButton16", "QToolButton", "TabPanel1", 2, {197, 449, 24, 24}, "y", true, true, "Zoom in", "Consolas", 0, false},
    {"BevelButton17", "QToolButton", "TabPanel1", 2, {5, 64, 24, 24}, "", true, true, "Back", "Consolas", 0, false},
    {"BevelButton18", "QToolButton", "TabPanel1", 2, {32, 64, 24, 24}, "", true, true, "Forward", "Consolas", 0, false},
    {"ComboBox2", "QComboBox", "TabPanel1", 1, {101, 107, 210, 20}, "", true, true, "Text encoding", "Consolas", 12, false},
    {"BevelButton19", "QToolButton", "TabPanel1", 2, {499, 61, 38, 29}, "x", true, true, "Connect", "Consolas", 0, false},
    {"TextField5", "QLineEdit", "TabPanel1", 2, {61, 66, 436, 20}, "w", true, true, "Address", "Consolas", 11, false},
    {"PushButton2", "QPushButton", "", 0, {333, 523, 90, 24}, "xy", true, true, "Close", "Helvetica", 11, true},
    {"TextField1", "QLineEdit", "", 0, {60, 10, 101, 18}, "", true, false, "Size in bytes", "Consolas", 11, false},
    {"PushButton5", "QPushButton", "", 0, {438, 523, 90, 24}, "xy", true, true, "Save", "Helvetica", 11, true},
    {"ProgressBar1", "QProgressBar", "", 0, {1, 485, 70, 16}, "y", false, true, "Progress", "", 0, false},
    {"CheckBox4", "QCheckBox", "", 0, {8, 508, 224, 20}, "y", true, true, "(source) Backup to Clipboard", "Helvetica", 11, false},
    {"ProgressWheel1", "platform::ProgressWheel", "", 0, {427, 12, 16, 16}, "x", false, true, "Busy", "", 0, false},
    {"BevelButton6", "QToolButton", "", 0, {448, 3, 40, 33}, "x", true, true, "HTML Viewer", "Consolas", 0, false},
    {"BevelButton7", "QToolButton", "", 0, {493, 3, 40, 33}, "x", true, true, "Preferences", "Consolas", 0, false},
    {"Label2", "QLineEdit", "", 0, {-2, 556, 542, 22}, "wy", true, true, "Status", "Consolas", 11, false},
    {"PushButton6", "QToolButton", "", 0, {451, 487, 76, 22}, "xy", true, true, "Stop", "Helvetica", 12, false},
    {"BevelButton5", "QToolButton", "", 0, {315, 487, 126, 24}, "xy", false, false, "Rendering", "Consolas", 0, false},
    {"BevelButton10", "QToolButton", "", 0, {5, 530, 40, 22}, "y", false, false, "Reset", "Consolas", 0, false},
    {"BevelButton11", "QToolButton", "", 0, {47, 530, 60, 22}, "y", false, false, "ichi reset", "Consolas", 0, false},
    {"BevelButton12", "QToolButton", "", 0, {108, 530, 50, 22}, "y", false, false, "Search", "Consolas", 0, false},
    {"BevelButton8", "QToolButton", "", 0, {159, 530, 60, 22}, "y", false, false, "SearchAll", "Consolas", 0, false},
    {"TextField4", "QLineEdit", "", 0, {224, 530, 55, 22}, "y", false, false, "Search text", "Consolas", 0, false},
};
// clang-format on

bool isControlName(const QString& name) {
    // Timer1 has no row in the table, so it is named apart. Widgets that Qt puts between a control
    // and its parent, such as a tab panel's stack, match nothing here, and the callers pass over
    // them.
    return name == QLatin1String("Timer1") ||
           std::any_of(std::begin(kControls), std::end(kControls),
                       [&](const Expected& e) { return name == QLatin1String(e.name); });
}

// The control that contains w, and the page of the nearest tab panel around
// it (0 for none).
std::pair<QWidget*, int> containerOf(QWidget* w, QWidget* content) {
    // The nearest named ancestor is kept while the walk goes on upwards to find the page. For
    // Label7 that gives Rectangle3 as the container, then page 1 from the stack of TabPanel1
    // further out.
    QWidget* container = nullptr;
    QWidget* child = w;
    // child trails p by one step, so when p is a tab panel's stack, child is the page itself and
    // indexOf can place it. The walk stops below content, which therefore never counts as a
    // container.
    for (QWidget* p = w->parentWidget(); p && p != content; child = p, p = p->parentWidget()) {
        if (!container && isControlName(p->objectName()))
            container = p;
        // Only a stack that belongs to a QTabWidget counts as pages. The first one met is the
        // innermost, and the walk ends there. With no named control on the way, the tab panel
        // itself is the container. indexOf starts at 0, the table's pages at 1.
        if (auto* stack = qobject_cast<QStackedWidget*>(p); stack && qobject_cast<QTabWidget*>(stack->parentWidget()))
            return {container ? container : stack->parentWidget(), stack->indexOf(child) + 1};
    }
    // No tab panel lies around the control. The container is null for a control placed directly in
    // the window, which the table writes as an empty parent with page 0.
    return {container, 0};
}

// The header bar's two words as the user must see them: bold 11-pixel
// "Helvetica" in RGB 30, 30, 30 on the bar's grey, on the baseline 14 pixels
// down, "Size" after nine blanks from x 5 and "Bytes" at x 166. Drawn
// apart, with the bar's size, and where each word's ink lies.
struct HeaderWords {
    // A picture of the whole bar with nothing but the two words on it. The real bar also carries
    // the icon and the count, so the pictures may be compared only inside the two rectangles
    // below.
    QImage image;
    QRect size, bytes;
};

// Builds the reference by drawing with the same font routines on the same machine, so the
// comparison does not depend on which substitute font is installed.
HeaderWords headerWords(QSize bar) {
    const QFont font = platform::runtimeFont(QStringLiteral("Helvetica"), 11, true);
    const QFontMetrics metrics(font);
    const QString blanks(9, QLatin1Char(' '));
    // boundingRect is relative to the start of the baseline, so each rectangle is moved to where
    // its word is drawn. "Size" must also be moved by the width of the nine blanks, which leave no
    // ink themselves.
    HeaderWords words{
        QImage(bar, QImage::Format_RGB32),
        metrics.boundingRect(QStringLiteral("Size")).translated(5 + metrics.horizontalAdvance(blanks), 14),
        metrics.boundingRect(QStringLiteral("Bytes")).translated(166, 14)};
    // The background must be the bar's own grey: the smoothed edges of the letters are mixed with
    // it, and another grey would make them differ.
    words.image.fill(QColor(217, 217, 217));
    QPainter g(&words.image);
    g.setFont(font);
    g.setPen(QColor(30, 30, 30));
    g.drawText(5, 14, blanks + QStringLiteral("Size"));
    g.drawText(166, 14, QStringLiteral("Bytes"));
    return words;
}

// The pixels of a rectangle that differ between two pictures by more than
// rounding.
int differingPixels(const QImage& a, const QImage& b, QRect where) {
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops. The rectangle must lie within both images, which headerBar checks before it
    // calls this.
    int count = 0;
    for (int y = where.top(); y <= where.bottom(); ++y) {
        for (int x = where.left(); x <= where.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            // The largest difference among the three channels decides. A grey of 217 against 215
            // still counts as equal, 217 against 214 adds one to the count.
            count += std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                               std::abs(p.blue() - q.blue())}) > 2;
        }
    }
    return count;
}

}  // namespace

// The tests share one main window and run in the order of their declaration, each fed by the _data
// function of its name. Size, front tab, text and focus carry over from one test to the next, so a
// test sets what it depends on, and several put back the tab or the text they changed.
class TestWindow1 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void controls_data();
    void controls();
    void colours_data();
    void colours();
    void tabOrder_data();
    void tabOrder();
    void singleInstance();
    void startValues();
    void byteCount_data();
    void byteCount();
    void headerBar_data();
    void headerBar();
    void textAreaKeepsBytes();
    void selectionShowsOnlyWithFocus_data();
    void selectionShowsOnlyWithFocus();
    void tabVisitsThePreviewInItsPlace_data();
    void tabVisitsThePreviewInItsPlace();
    void tabMovesTheFocusFromTheText_data();
    void tabMovesTheFocusFromTheText();
    void scrollBarShownThoughTheTextFits_data();
    void scrollBarShownThoughTheTextFits();
    void fieldsTakeLongTexts_data();
    void fieldsTakeLongTexts();
    void builtOnTheUserInterfaceThreadOnly();  // closes the window: keep last

private:
    // Becomes null by itself once the window is deleted, which is how the tests see that a close
    // has gone through.
    QPointer<Window1> m_window;
};

// The globals must be filled before the call to Window1::instance(), which builds the window;
// values set afterwards would come too late for the building.
void TestWindow1::initTestCase() {
    // What the application's Open event leaves for the main window.
    Module1::fn_defs = "System";
    Module1::fn_dfsz = 3;
    Module1::encode_numbr = 78;
    Module1::tpw1 = 100;
    Module1::lfw1 = 100;
    Module1::wdhw1 = kDesign.width();
    Module1::hgtw1 = kDesign.height();
    m_window = Window1::instance();
    // The tests that follow move the focus, send keys and grab pixels, so they start only once the
    // window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

// In a full run the last test has already closed the window and there is nothing left to do. When
// single tests are chosen on the command line, the window is still open here.
void TestWindow1::cleanupTestCase() {
    if (m_window)
        m_window->close();
    // The deletion may come only as the event loop turns, so the check is repeated while events
    // are handled instead of being made once.
    QTRY_VERIFY(!m_window);
}

// Three sizes times the table's 56 rows give 168 data rows. The row index is passed rather than
// the row, as an int needs no registration with Qt's type system.
void TestWindow1::controls_data() {
    QTest::addColumn<QSize>("delta");
    QTest::addColumn<int>("index");
    // The smallest size keeps the design width and takes 126 pixels off the height, down to the
    // 450 that singleInstance finds as the content's minimum.
    const std::pair<const char*, QSize> sizes[] = {
        {"design", {0, 0}}, {"smallest", {0, 450 - 576}}, {"larger", {100, 100}}};
    for (const auto& [label, delta] : sizes) {
        for (int i = 0; i < int(std::size(kControls)); ++i)
            QTest::addRow("%s %s", label, kControls[i].name) << delta << i;
    }
}

void TestWindow1::controls() {
    QFETCH(QSize, delta);
    QFETCH(int, index);
    const Expected& e = kControls[index];
    // Set anew for every data row, so that a row gives the same result when it is run alone.
    QVERIFY(setContentSize(m_window, kDesign + delta));
    QWidget* content = m_window->centralWidget();
    auto* w = content->findChild<QWidget*>(QLatin1String(e.name));
    QVERIFY(w);
    // Compares the exact class name as text, so a control replaced by one of a derived class with
    // its own meta-object fails here.
    QCOMPARE(w->metaObject()->className(), e.kind);

    const auto [container, page] = containerOf(w, content);
    QCOMPARE(container ? container->objectName() : QString(), QLatin1String(e.parent));
    QCOMPARE(page, e.page);

    const QString follows = QLatin1String(e.follows);
    // At the larger size BevelButton4, with "xy", goes from (325, 421) to (425, 521); at the
    // smallest it goes up to (325, 295), as the height delta is negative.
    QRect expected =
        e.design.translated(follows.contains('x') ? delta.width() : 0, follows.contains('y') ? delta.height() : 0);
    // TextArea1 with "wh" grows from 530 x 170 to 630 x 270, and shrinks to 530 x 44 at the
    // smallest size. It then ends above TabPanel2, which has moved up to y 184.
    expected.setSize(expected.size() +
                     QSize(follows.contains('w') ? delta.width() : 0, follows.contains('h') ? delta.height() : 0));
    // A nested control's own position is relative to its parent, so its origin is mapped to the
    // content widget, whose coordinates the table uses.
    QCOMPARE(QRect(w->mapTo(content, QPoint()), w->size()), expected);

    // isHidden() tells whether the control itself was hidden. isVisible() would be false as well
    // for everything on a tab that is not in front.
    QCOMPARE(!w->isHidden(), e.visible);
    QCOMPARE(!w->testAttribute(Qt::WA_ForceDisabled), e.enabled);  // its own state, not its parent's
    QCOMPARE(w->accessibleName(), QString::fromUtf8(e.caption));
    // A screen reader hears what the control is, never its internal name.
    QVERIFY(!w->accessibleName().isEmpty() && w->accessibleName() != w->objectName());
    // The name the design asks for, which need not be the installed font that is drawn. What is
    // really drawn is checked through QFontInfo below. Rows without text expect an empty name here
    // and skip the rest.
    QCOMPARE(platform::textFont(w), QString::fromUtf8(e.font));
    if (*e.font) {
        QCOMPARE(platform::textSize(w), qreal(e.size));
        QCOMPARE(platform::isBold(w), e.bold);
        // A tab panel shows its text on its tab bar, so the bar's font is the one to look at
        // there.
        const QFont shown = qobject_cast<QTabWidget*>(w) ? qobject_cast<QTabWidget*>(w)->tabBar()->font() : w->font();
        const QFontInfo info(shown);
        // QFontInfo describes the font that was matched, not the one requested. Rows with
        // "Consolas" must end up with a fixed-pitch font, and the others must not.
        QCOMPARE(info.fixedPitch(), QLatin1String(e.font) == QLatin1String("Consolas"));
        // Whatever the design name, the font drawn must come from one of these two families, so
        // the test needs them installed. The family found is printed on failure.
        QVERIFY2(
            info.family().startsWith(QLatin1String("DejaVu")) || info.family().startsWith(QLatin1String("Liberation")),
            qPrintable(info.family()));
        if (e.size)
            QCOMPARE(shown.pixelSize(), e.size);
        QCOMPARE(shown.bold(), e.bold);
    }
}

void TestWindow1::colours_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    const struct {
        const char* name;
        QPalette::ColorRole role;
        // Written without an alpha part. QColor's constructor from a QRgb ignores alpha, so
        // 0xEAEAEA becomes the opaque colour and not a transparent one.
        QRgb colour;
        // clang-format off
    } rows[] = {
        {"Rectangle3", QPalette::Window, 0xEAEAEA},      {"Rectangle3", QPalette::WindowText, 0xBFBFBF},
        {"Label7", QPalette::WindowText, 0x5A5A5A},      {"TextField2", QPalette::Base, 0xF8F8F8},
        {"PushButton4", QPalette::Button, 0xE9E9E9},     {"TextArea1", QPalette::Base, 0xFAFAFA},
        {"Label1", QPalette::Base, 0xF9F9F9},            {"BevelButton13", QPalette::Button, 0xE7E7E7},
        {"BevelButton14", QPalette::Button, 0xE8E8E8},   {"TextField5", QPalette::Base, 0xE7E7E7},
        {"TextField1", QPalette::Text, 0x535353},        {"TextField1", QPalette::Base, 0xFFFFFF},
        {"Label2", QPalette::Text, 0x4D4D4D},            {"Label2", QPalette::Base, 0xFFFAEA},
        {"PushButton6", QPalette::Button, 0xE9E9E9},
    };
    // clang-format on
    for (const auto& row : rows)
        QTest::addRow("%s %d", row.name, int(row.role)) << row.name << int(row.role) << QColor(row.colour);
}

// The design colours hold in every state (the byte count is disabled).
void TestWindow1::colours() {
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QColor, colour);
    auto* w = m_window->centralWidget()->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(shownColour(w, QPalette::ColorRole(role)), colour);
}

void TestWindow1::tabOrder_data() {
    QTest::addColumn<QStringList>("order");
    // The first name is where the walk starts, and the rest follow in the order of the focus
    // chain. BevelButton5 and TextField4 are listed although they are hidden and disabled, since
    // the chain holds such widgets too.
    QTest::newRow("window") << QStringList{"PushButton2", "TextField1",  "PushButton5",  "TabPanel1", "CheckBox4",
                                           "Label2",      "PushButton6", "BevelButton5", "TextField4"};
    QTest::newRow("Edit Bookmarks") << QStringList{"Label1",       "TextArea1",    "TabPanel2", "BevelButton9",
                                                   "BevelButton3", "BevelButton1", "ComboBox2"};
    // The preview takes the focus through its page, once one is loaded.
    QTest::newRow("HTML Viewer") << QStringList{"ComboBox1",     "BevelButton13", "BevelButton14", "BevelButton15",
                                                "BevelButton16", "BevelButton17", "BevelButton18", "TextField5"};
    QTest::newRow("Replace All") << QStringList{"TextField2", "TextField3", "CheckBox1",
                                                "CheckBox2",  "CheckBox3",  "BevelButton2"};
}

// Tab visits the controls of one parent in their design order, and skips
// those that take no focus (the canvases, labels, window buttons, Connect).
void TestWindow1::tabOrder() {
    QFETCH(QStringList, order);
    QWidget* content = m_window->centralWidget();
    auto* first = content->findChild<QWidget*>(order.first());
    QVERIFY(first);
    QStringList visited;
    QWidget* w = first;
    // The focus chain is a ring through all widgets of the window, so the walk ends when it is
    // back at the start. The condition is tested last because w begins as first.
    do {
        const QString name = w->objectName();
        // Keeps to the siblings of the first control: for those on a tab the common parent is the
        // page. The named controls inside a nested panel have another parent and are left to their
        // own data row.
        if (w->parentWidget() == first->parentWidget() && isControlName(name) && (w->focusPolicy() & Qt::TabFocus))
            visited << name;
        w = w->nextInFocusChain();
    } while (w != first);
    QCOMPARE(visited, order);
    for (const char* name : {"Canvas1", "Canvas4", "BevelButton6", "BevelButton7", "BevelButton19", "Label10"})
        QCOMPARE(content->findChild<QWidget*>(QLatin1String(name))->focusPolicy(), Qt::NoFocus);
}

void TestWindow1::singleInstance() {
    QCOMPARE(Window1::instance(), m_window.data());
    // A second round of building into the same window would leave two objects with this name.
    QCOMPARE(m_window->centralWidget()->findChildren<QObject*>(QStringLiteral("Canvas1")).size(), 1);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Velorin"));
    QCOMPARE(m_window->centralWidget()->minimumSize(), QSize(538, 450));
    QCOMPARE(largestContentSize(m_window), QSize(32000, 32000));
    QCOMPARE(m_window->Timer1->period(), 100);
    // Mode 0 means not running: nothing has started the hand-back timer yet.
    QCOMPARE(m_window->Timer1->mode(), 0);
}

void TestWindow1::startValues() {
    // tabText counts from 0, unlike the page numbers in kControls, which count from 1.
    QCOMPARE(m_window->TabPanel1->tabText(0), QStringLiteral("Edit Bookmarks"));
    QCOMPARE(m_window->TabPanel1->tabText(1), QStringLiteral("HTML Viewer"));
    QCOMPARE(m_window->TabPanel2->tabText(1), QStringLiteral("Replace All"));
    QCOMPARE(m_window->PopupMenu1->count(), 1);
    QCOMPARE(m_window->PopupMenu1->currentText(), QStringLiteral(" Delete All Tags"));
    QCOMPARE(m_window->ComboBox1->currentText(), QStringLiteral("Native"));
    // The count includes the heading at index 0.
    QCOMPARE(m_window->ComboBox2->count(), 98);
    QCOMPARE(m_window->ComboBox2->itemText(0), QStringLiteral("--- TEXT Encodings ---"));
    QCOMPARE(m_window->ComboBox2->currentText(), QStringLiteral("SystemDefault"));
    // With a maximum of 0, and Qt's default minimum of 0, a progress bar shows that it is busy
    // instead of a percentage.
    QCOMPARE(m_window->ProgressBar1->maximum(), 0);
    QVERIFY(!m_window->CheckBox4->isChecked());
}

// The expected numbers are bytes, not characters: the accented letter takes two, and "a\r\nb\rc\n"
// has three letters and four line-end bytes, which makes 7.
void TestWindow1::byteCount_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << QByteArray() << "0";
    QTest::newRow("three letters") << QByteArray("abc") << "3";
    QTest::newRow("one two-byte character") << QByteArray("\xC3\xA9") << "2";
    QTest::newRow("line ends") << QByteArray("a\r\nb\rc\n") << "7";
}

void TestWindow1::byteCount() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    m_window->TextArea1->setBytes(bytes, 78);
    QCOMPARE(m_window->TextField1->text(), shown);
    // Typing counts too.
    scintillaOf(*m_window->TextArea1).SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "\xE2\x82\xAC");
    // The inserted euro sign is one character of three bytes, so "abc" goes from 3 to 6. It is put
    // in through the editor component itself, past setBytes, so the count must follow the editor's
    // own changes.
    QCOMPARE(m_window->TextField1->text(), QString::number(bytes.size() + 3));
}

// The values on both sides of 1024 would show a switch to a larger unit. The last one, 2147484672,
// has ten digits and no longer fits a signed 32-bit integer.
void TestWindow1::headerBar_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("empty") << qint64(0);
    QTest::newRow("a few bytes") << qint64(5);
    QTest::newRow("1 KiB less a byte") << qint64(1023);
    QTest::newRow("1 KiB") << qint64(1024);
    QTest::newRow("1 MiB") << (qint64(1) << 20);
    QTest::newRow("1 GiB") << (qint64(1) << 30);
    QTest::newRow("2 GiB and 1 KiB") << (qint64(1) << 31) + 1024;
}

// The bar reads "Size", the count, "Bytes": both words painted where they
// belong and not covered, the count between them whole, as a plain
// decimal number, for the smallest texts and for the longest counts.
void TestWindow1::headerBar() {
    QFETCH(qint64, bytes);
    // Earlier tests leave the window at another size, so the design size is set again.
    QVERIFY(setContentSize(m_window, kDesign));
    // A text of a GiB is not made here: the field is given the count such a
    // text shows, to see it painted whole. What the window counts is seen
    // with the texts that are made.
    constexpr qint64 kMade = qint64(1) << 20;
    m_window->TextArea1->setBytes(QByteArray(std::min(bytes, kMade), 'a'), 78);
    const QString count = QString::number(bytes);
    // Up to and including 1 MiB the text really exists, and the window's own count is compared.
    // Above that the field is filled by hand, and only its painting is tested.
    if (bytes > kMade)
        m_window->TextField1->setText(count);
    else
        QCOMPARE(m_window->TextField1->text(), count);

    QWidget* content = m_window->centralWidget();
    const QWidget* bar = m_window->Canvas1;
    // Grabbed from the content widget, not from the bar: the bar's own picture would leave out
    // siblings lying over it, and a word covered by one of them would go unnoticed.
    const QImage shown = content->grab(QRect(bar->mapTo(content, QPoint()), bar->size())).toImage();
    const HeaderWords words = headerWords(bar->size());
    // Besides checking the layout, this keeps the pixel comparison below inside both images.
    QVERIFY(QRect(QPoint(), bar->size()).contains(words.size | words.bytes));
    QCOMPARE(differingPixels(shown, words.image, words.size), 0);
    QCOMPARE(differingPixels(shown, words.image, words.bytes), 0);

    // The first digit and the last show inside the field: the count is whole.
    QLineEdit* field = m_window->TextField1;
    // The accessibility interface gives the place of a single character, which QLineEdit does not
    // offer directly. The rectangles are in screen coordinates, so the field's is mapped to the
    // screen too.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    QVERIFY(accessible && accessible->textInterface());
    const QRect fieldOnScreen(field->mapToGlobal(QPoint()), field->size());
    // A count too wide for the field would push one of its ends outside. For "0" both indexes are
    // 0, and the same digit is checked twice.
    for (int i : {0, int(count.size()) - 1})
        QVERIFY2(fieldOnScreen.contains(accessible->textInterface()->characterRect(i)),
                 qPrintable(QStringLiteral("character %1 of %2").arg(i).arg(count)));
}

void TestWindow1::textAreaKeepsBytes() {
    // Mixes all three line ends with a byte that is not valid UTF-8. Converting line ends or
    // replacing the bad byte would change the 26 bytes.
    const QByteArray bytes("CR\rLF\nCRLF\r\ninvalid \xFF byte");
    m_window->TextArea1->setBytes(bytes, 78);
    QCOMPARE(m_window->TextArea1->bytes(), bytes);
    // Another label changes how the bytes are read for display; the bytes and their count must
    // stay.
    m_window->TextArea1->setLabel(23);
    QCOMPARE(m_window->TextArea1->bytes(), bytes);
    QCOMPARE(m_window->TextField1->text(), QString::number(bytes.size()));
}

void TestWindow1::selectionShowsOnlyWithFocus_data() {
    QTest::addColumn<QString>("focus");  // the control with the keyboard focus
    QTest::addColumn<bool>("shown");
    QTest::newRow("the main text") << "TextArea1" << true;
    QTest::newRow("the encodings box") << "ComboBox2" << false;
    QTest::newRow("the imported file path") << "Label1" << false;
}

// The main text shows its selection only while it has the focus; elsewhere
// it looks as if nothing were selected, and the selection is still there.
void TestWindow1::selectionShowsOnlyWithFocus() {
    QFETCH(QString, focus);
    QFETCH(bool, shown);
    editor::TextArea* area = m_window->TextArea1;
    area->setBytes("a bookmark\r\nand another\r\n", 78);
    // The first line takes 12 bytes with its line end, so 16 bytes reach past "and " on the second
    // line and the highlight covers parts of both.
    area->selectBytes({0, 16});
    QWidget* to = m_window->centralWidget()->findChild<QWidget*>(focus);
    QVERIFY(to);
    to->setFocus();
    QTRY_COMPARE(focusedControl(), to);
    QCOMPARE(highlightedPixels(area) > 0, shown);
    // Checked in every row: the selection must keep its length even where no highlight is painted.
    QCOMPARE(viewOf(*area).selectedBytes().length, 16);
    area->setBytes({}, 78);
}

void TestWindow1::tabVisitsThePreviewInItsPlace_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("modifiers");  // with the Tab key
    QTest::addColumn<QString>("to");
    QTest::newRow("Tab from the tabs") << "TabPanel1" << int(Qt::NoModifier) << "HTMLview";
    QTest::newRow("Shift+Tab from Renderer") << "ComboBox1" << int(Qt::ShiftModifier) << "HTMLview";
    QTest::newRow("Tab from Stop") << "PushButton6" << int(Qt::NoModifier) << "PushButton2";
    QTest::newRow("Shift+Tab from Close") << "PushButton2" << int(Qt::ShiftModifier) << "PushButton6";
}

// With the "HTML Viewer" tab in front, its page made, the preview takes
// the focus in its place on the tab: Stop and Close lead to each other, not
// into the preview. On X11 the keys are the X server's.
void TestWindow1::tabVisitsThePreviewInItsPlace() {
    QFETCH(QString, from);
    QFETCH(int, modifiers);
    QFETCH(QString, to);
    QWidget* content = m_window->centralWidget();
    m_window->activateWindow();
    // Keyboard focus needs the active window; without it, setFocus only notes which control is to
    // get the focus later.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_window->TabPanel1->setCurrentIndex(1);
    // A guard, because a failing QVERIFY or QCOMPARE returns from the function at once, and the
    // tests that follow would then find the wrong tab in front.
    const auto back = qScopeGuard([this] { m_window->TabPanel1->setCurrentIndex(0); });
    QTRY_VERIFY(content->findChild<QWidget*>("HTMLview")->focusProxy());  // the engine's widget is there
    QWidget* start = content->findChild<QWidget*>(from);
    start->setFocus();
    QTRY_COMPARE(focusedControl(), start);
    // noRealInput() gives the reason why real keys cannot be sent, and is empty when they can.
    // Otherwise Qt makes the key event itself and gives it to the window, which passes it to the
    // focused control.
    if (noRealInput().isEmpty())
        QVERIFY(xdotool({"key", modifiers & Qt::ShiftModifier ? "shift+Tab" : "Tab"}));
    else
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
    // A real key takes its way through the X server and arrives later, so the test first waits for
    // the focus to leave the start and only then looks where it went.
    QTRY_VERIFY(focusedControl() != start);
    QCOMPARE(focusedControl()->objectName(), to);
}

void TestWindow1::tabMovesTheFocusFromTheText_data() {
    QTest::addColumn<int>("modifiers");  // with the Tab key
    // The controls the key reaches, in this order, on its way back to the
    // main text (others between them).
    QTest::addColumn<QStringList>("reached");
    QTest::newRow("Tab") << int(Qt::NoModifier) << QStringList{"TabPanel2",    "BevelButton9", "BevelButton3",
                                                               "BevelButton1", "ComboBox2",    "Label1"};
    QTest::newRow("Shift+Tab") << int(Qt::ShiftModifier) << QStringList{"Label1",       "ComboBox2",    "BevelButton1",
                                                                        "BevelButton3", "BevelButton9", "TabPanel2"};
}

// Tab is not typed into the main text: it and Shift+Tab go on to the next
// and the previous control, as from every other control, so that the keys
// alone reach the inner tabs, Clear, Copy, paste and the encodings list.
// On X11 the keys are the X server's (a real Shift+Tab comes as Backtab).
void TestWindow1::tabMovesTheFocusFromTheText() {
    QFETCH(int, modifiers);
    QFETCH(QStringList, reached);
    const QByteArray text = "one\ntwo\n";
    editor::TextArea* area = m_window->TextArea1;
    area->setBytes(text, 78);
    // Puts the caret at the end of "one", inside the text, so a Tab taken as typing would show in
    // the comparison of the bytes at the end.
    area->placeCaret(3);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    area->setFocus();
    QTRY_COMPARE(focusedControl(), area);
    const bool real = noRealInput().isEmpty();
    QStringList visited;
    // The focus starts in the main text, so the empty list lets the first key through; after that
    // the loop ends once the focus is back. The limit of 60 keys ends it if the focus never
    // returns.
    for (int key = 0; key < 60 && (visited.isEmpty() || focusedControl() != area); ++key) {
        QWidget* before = focusedControl();
        if (real)
            QVERIFY(xdotool({"key", modifiers & Qt::ShiftModifier ? "shift+Tab" : "Tab"}));
        else
            QTest::keyClick(m_window->windowHandle(), Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
        // One key at a time: the next is sent only after the focus has moved, or the list would
        // miss a control or name one twice.
        QTRY_VERIFY(focusedControl() && focusedControl() != before);
        visited << focusedControl()->objectName();
    }
    QCOMPARE(visited.first(), reached.first());
    QCOMPARE(visited.last(), QString("TextArea1"));
    qsizetype at = 0;
    for (const QString& name : reached) {
        // Each search starts where the last name was found, so the names must come in this order,
        // while other controls may lie between them.
        at = visited.indexOf(name, at);
        QVERIFY2(at >= 0, qPrintable(name + " not reached in turn: " + visited.join(", ")));
    }
    QCOMPARE(area->bytes(), text);
    QCOMPARE(m_window->TextField1->text(), QString::number(text.size()));
    area->setBytes({}, 78);
}

void TestWindow1::scrollBarShownThoughTheTextFits_data() {
    QTest::addColumn<QString>("how");  // the text comes in
    QTest::newRow("empty") << "";
    QTest::newRow("set") << "set";
    QTest::newRow("pasted with the paste button") << "paste";
    QTest::newRow("typed") << "typed";
}

// The main text shows its vertical scroll bar at all times, the text
// overflowing or not.
void TestWindow1::scrollBarShownThoughTheTextFits() {
    QFETCH(QString, how);
    editor::TextArea* area = m_window->TextArea1;
    area->setBytes({}, 78);
    // The "empty" row matches none of the branches and keeps the text as just cleared.
    if (how == "set") {
        area->setBytes("one line\n", 78);
    } else if (how == "paste") {
        QGuiApplication::clipboard()->setText("one line\n");
        m_window->BevelButton1->click();
        QTRY_COMPARE(area->bytes(), QByteArray("one line\n"));
    } else if (how == "typed") {
        area->setFocus();
        QTest::keyClicks(&viewOf(*area), "typed");
        QCOMPARE(area->bytes(), QByteArray("typed"));
    }
    // Lets pending layout work run, so that the scroll bar is looked at in its settled state.
    QCoreApplication::processEvents();
    const QScrollBar* bar = viewOf(*area).verticalScrollBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), 0);  // the text fits
    area->setBytes({}, 78);
}

void TestWindow1::fieldsTakeLongTexts_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("tab");  // of the main pages
    QTest::newRow("Search for") << "TextField2" << 0;
    QTest::newRow("the address") << "TextField5" << 1;
}

// A single-line field sets no length: 40,000 characters pasted are all
// kept.
void TestWindow1::fieldsTakeLongTexts() {
    QFETCH(QString, field);
    QFETCH(int, tab);
    m_window->TabPanel1->setCurrentIndex(tab);
    // TextField2 is on the second page of the inner tabs, and a control on a page that is not in
    // front cannot take the focus.
    if (field == "TextField2")
        m_window->TabPanel2->setCurrentIndex(1);
    auto* edit = m_window->centralWidget()->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // 40,000 characters are more than the 32,767 a QLineEdit takes by default, so the field must
    // have had its limit raised. The "Z" marks the end, which a cut would lose.
    const QString pasted = QString("a").repeated(39'999) + "Z";
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(m_window->windowHandle(), Qt::Key_V, Qt::ControlModifier);
    // The lengths are compared first, so a cut text fails with two short numbers rather than two
    // very long strings.
    QCOMPARE(edit->text().size(), pasted.size());
    QCOMPARE(edit->text(), pasted);
    edit->clear();
    m_window->TabPanel2->setCurrentIndex(0);
    m_window->TabPanel1->setCurrentIndex(0);
}

// Another thread finds the open window, but never builds one.
void TestWindow1::builtOnTheUserInterfaceThreadOnly() {
    Window1* found = nullptr;
    // The join comes before found is read, so the two threads do not touch it at the same time.
    std::thread([&found] { found = Window1::instance(); }).join();
    QCOMPARE(found, m_window.data());

    m_window->close();
    // The window must be gone before the second part: while it exists, instance() hands it out to
    // another thread without refusing.
    QTRY_VERIFY(!m_window);
    bool refused = false;
    std::thread([&refused] {
        try {
            // The exception is caught inside the thread, since one that left a std::thread's
            // function would end the whole program.
            Window1::instance();
        } catch (const platform::ThreadAccessError&) {
            refused = true;
        }
    }).join();
    QVERIFY(refused);
    // The refusal must leave nothing behind: no window, not even one half built.
    QCOMPARE(Window1::existing(), nullptr);
}

VELORIN_GUI_TEST_MAIN(TestWindow1)

#include "tst_window1.moc"
