// The log window and its eight controls as designed: places at the design
// size, the smallest size and 100 pixels wider and taller, fonts, colours,
// texts, pictures and tab order.

#include "app/app.h"
#include "editor/textarea_testing.h"
#include "gui_test_main.h"
#include "log_window_fixture.h"
#include "platform/controls/fonts.h"
#include "platform/controls/listbox.h"
#include "platform/window_checks.h"

#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>

using namespace log_fixture;

namespace {

// Size of the content area, without menu bar or frame; the same 541 by 270 that startState()
// stores in wdlo1 and hglo1.
constexpr QSize kDesign(541, 270);

// One row is what controls() checks of one control. The two EditField1 rows share name and
// rectangle, so only index tells them apart.
struct Expected {
    const char* name;
    int index;  // member of the control set EditField1, else -1
    // Compared with the meta-object's class name, so the namespace is part of it and a base
    // class's name would not match.
    const char* kind;
    QRect design;         // at the design size
    const char* follows;  // x: moves right as the window widens, w: widens; y, h likewise downwards
    const char* accessibleName;
    const char* font;
    // In pixels: controls() compares it with pixelSize(), which is -1 for a font sized in points.
    int size;
    bool bold;
};

// clang-format off
const Expected kControls[] = {
    {"ListBox1", -1, "platform::ListBox", {8, 32, 98, 210}, "h", "Log pages", "System", 9, true},
    {"EditField1", 0, "editor::TextArea", {114, 32, 419, 210}, "wh", "Network log", "System", 12, false},
    {"EditField1", 1, "editor::TextArea", {114, 32, 419, 210}, "wh", "System log", "System", 12, false},
    {"TextField1", -1, "QLineEdit", {-2, 248, 460, 22}, "wy", "Status", "Consolas", 11, false},
    {"TextField2", -1, "QLineEdit", {114, 6, 344, 23}, "w", "Shown page", "Helvetica", 11, true},
    {"TextField3", -1, "QLineEdit", {8, 6, 98, 23}, "", "Log", "Helvetica", 11, true},
    {"BevelButton1", -1, "QToolButton", {462, 247, 76, 24}, "xy", "Copy", "Helvetica", 12, false},
    {"BevelButton2", -1, "QToolButton", {462, 5, 76, 24}, "x", "Clear", "Helvetica", 12, false},
};
// clang-format on

}  // namespace

// All tests share the one window opened in initTestCase(), and Qt Test runs the slots in the order
// declared here. A test that resizes the window or fills a page therefore has to leave it fit for
// the next one.
class TestLgwdw : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void controls_data();
    void controls();
    void colours_data();
    void colours();
    void startTexts();
    void largestSize();
    void tabOrder();
    void pagesAreReadOnly();
    void selectionShowsOnlyWithFocus_data();
    void selectionShowsOnlyWithFocus();
    void pageShowsItsScrollBar();

private:
    QWidget* control(const Expected& e) const;

    // Has to exist before openLog() runs, because it handles the menu item that opens the window.
    App m_app;
    // Turns null by itself once the window is destroyed, which is how cleanupTestCase() sees that
    // closing has finished.
    QPointer<lgwdw> m_window;
};

void TestLgwdw::initTestCase() {
    // Must come before openLog(), since the window takes its page, texts and menu states from
    // these values.
    startState();
    m_window = openLog();
    QVERIFY(m_window);
}

void TestLgwdw::cleanupTestCase() {
    closeLog();
    // Polls while events run, because the window need not be gone as soon as close() returns.
    QTRY_VERIFY(!m_window);
}

QWidget* TestLgwdw::control(const Expected& e) const {
    // Both pages carry the object name EditField1, so a search by name could return the wrong one;
    // the index decides.
    if (e.index >= 0)
        return m_window->EditField1(e.index);
    return m_window->centralWidget()->findChild<QWidget*>(QLatin1String(e.name));
}

void TestLgwdw::controls_data() {
    QTest::addColumn<QSize>("delta");
    QTest::addColumn<int>("row");
    // Each size is a change from the design size. The smallest is -171 by -120, which brings 541
    // by 270 down to the 370 by 150 minimum checked in startTexts().
    const std::pair<const char*, QSize> sizes[] = {
        {"design", {0, 0}}, {"smallest", {370 - 541, 150 - 270}}, {"larger", {100, 100}}};
    // Three sizes times eight controls give 24 rows. The index is part of the label so that the
    // two pages get distinct row names.
    for (const auto& [label, delta] : sizes) {
        for (int i = 0; i < int(std::size(kControls)); ++i)
            QTest::addRow("%s %s %d", label, kControls[i].name, kControls[i].index) << delta << i;
    }
}

void TestLgwdw::controls() {
    QFETCH(QSize, delta);
    QFETCH(int, row);
    const Expected& e = kControls[row];
    // Each row sets its own size first, so a row can be run alone and does not depend on the one
    // before.
    QVERIFY(setContentSize(m_window, kDesign + delta));
    QWidget* content = m_window->centralWidget();
    QWidget* w = control(e);
    QVERIFY(w);
    QCOMPARE(w->objectName(), QLatin1String(e.name));
    QCOMPARE(w->metaObject()->className(), e.kind);
    // The parent matters for the geometry below, which is relative to it.
    QCOMPARE(w->parentWidget(), content);

    const QString follows = QLatin1String(e.follows);
    // x and y move the control without resizing it. At the smallest size BevelButton1 ("xy") goes
    // from (462, 247) to (291, 127) and stays 76 by 24.
    QRect expected =
        e.design.translated(follows.contains('x') ? delta.width() : 0, follows.contains('y') ? delta.height() : 0);
    // w and h stretch the control by the full change. At the larger size a page ("wh") grows from
    // 419 by 210 to 519 by 310, its corner still at (114, 32).
    expected.setSize(expected.size() +
                     QSize(follows.contains('w') ? delta.width() : 0, follows.contains('h') ? delta.height() : 0));
    QCOMPARE(w->geometry(), expected);

    QCOMPARE(w->accessibleName(), QLatin1String(e.accessibleName));
    QCOMPARE(platform::textFont(w), QLatin1String(e.font));
    QCOMPARE(platform::textSize(w), qreal(e.size));
    QCOMPARE(w->font().pixelSize(), e.size);
    QCOMPARE(platform::isBold(w), e.bold);
    // QFontInfo describes the font the system really picked, so a substitute for Consolas passes
    // only if it is fixed-pitch too.
    const QFontInfo shown(w->font());
    QCOMPARE(shown.bold(), e.bold);
    QCOMPARE(shown.fixedPitch(), QLatin1String(e.font) == QLatin1String("Consolas"));
}

void TestLgwdw::colours_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    // The role travels as an int and is cast back in colours().
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    const struct {
        const char* name;
        int index;
        QPalette::ColorRole role;
        // Written without alpha; QColor's constructor from QRgb ignores that part and makes the
        // colour opaque.
        QRgb colour;
        // clang-format off
    } rows[] = {
        {"EditField1", 0, QPalette::Base, 0xFFFFFF},     {"EditField1", 1, QPalette::Text, 0x000000},
        {"TextField1", -1, QPalette::Text, 0x4C4C4C},    {"TextField1", -1, QPalette::Base, 0xFFFAEA},
        {"TextField2", -1, QPalette::Text, 0x000000},    {"TextField2", -1, QPalette::Base, 0xD9D9D9},
        {"TextField3", -1, QPalette::Base, 0xD9D9D9},    {"BevelButton1", -1, QPalette::Button, 0xE7E7E7},
        {"BevelButton2", -1, QPalette::Button, 0xE8E8E8}, {"BevelButton2", -1, QPalette::ButtonText, 0x000000},
    };
    // clang-format on
    for (const auto& row : rows)
        QTest::addRow("%s %d %d", row.name, row.index, int(row.role))
            << row.name << row.index << int(row.role) << QColor(row.colour);
}

void TestLgwdw::colours() {
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(int, role);
    QFETCH(QColor, colour);
    QWidget* w = index >= 0 ? m_window->EditField1(index) : m_window->centralWidget()->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(shownColour(w, QPalette::ColorRole(role)), colour);
}

// What the window shows before the user does anything: its title and
// sizes, the list's two rows with their pictures, the fields' texts.
void TestLgwdw::startTexts() {
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Log"));
    QCOMPARE(m_window->centralWidget()->minimumSize(), QSize(370, 150));
    QCOMPARE(m_window->centralWidget()->maximumSize(), QSize(3200, 3200));

    platform::ListBox* list = m_window->ListBox1;
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Network"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("System"));
    for (int row : {0, 1}) {
        QVERIFY(!list->item(row)->icon().isNull());
        QCOMPARE(list->visualItemRect(list->item(row)).height(), 22);
    }
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);

    QCOMPARE(m_window->TextField1->text(), QStringLiteral("Status :"));
    // The heading of page 0, which is shown because startState() sets fcs_lg to 0.
    QCOMPARE(m_window->TextField2->text(), QStringLiteral(" Network-Connect"));
    QCOMPARE(m_window->TextField3->text(), QStringLiteral(" Log"));
    for (QLineEdit* field : {m_window->TextField1, m_window->TextField2, m_window->TextField3})
        QVERIFY(!field->isReadOnly());
    for (QToolButton* button : {m_window->BevelButton1, m_window->BevelButton2}) {
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    }
    QCOMPARE(m_window->BevelButton1->text(), QStringLiteral("Copy"));
    QCOMPARE(m_window->BevelButton2->text(), QStringLiteral("Clear"));
}

// The window itself stops at its largest size, not only its content.
void TestLgwdw::largestSize() {
    QCOMPARE(largestContentSize(m_window), QSize(3200, 3200));
    // Window size minus content size is what menu bar and the like add. Adding 3200 + 500 to that
    // asks for a content of 3700 by 3700, well past the limit, so the window itself has to stop
    // the resize.
    m_window->resize(m_window->size() + QSize(500, 500) + QSize(3200, 3200) - m_window->centralWidget()->size());
    QTRY_COMPARE(m_window->centralWidget()->size(), QSize(3200, 3200));
    QCOMPARE(QSize(m_window->Width(), m_window->Height()), QSize(3200, 3200));
    // Puts back the design size, as the window is shared with the tests that follow.
    QVERIFY(setContentSize(m_window, kDesign));
}

// Tab goes from the list to the shown page, then through the three fields
// and the two buttons, and never into the hidden page.
void TestLgwdw::tabOrder() {
    QVERIFY(setContentSize(m_window, kDesign));
    m_window->ListBox1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), m_window->ListBox1);
    // EditField1(1) is absent because page 0 is the shown one. The list comes last, which proves
    // that the order closes into a ring.
    const QList<QWidget*> order = {m_window->EditField1(0), m_window->TextField1,   m_window->TextField2,
                                   m_window->TextField3,    m_window->BevelButton1, m_window->BevelButton2,
                                   m_window->ListBox1};
    for (QWidget* next : order) {
        // The key goes to whatever holds the focus now, so each step starts from where the
        // previous Tab really led.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedControl(), next);
    }
}

void TestLgwdw::pagesAreReadOnly() {
    // Text set by the program must get in although typing must not.
    m_window->page(0).setText("entry\r");
    editor::TextArea* shown = m_window->EditField1(0);
    shown->setFocus();
    QTest::keyClicks(shown, "typed");
    // Backspace and Delete together cover any caret position: at the start only Delete has
    // something to remove, at the end only Backspace.
    QTest::keyClick(shown, Qt::Key_Backspace);
    QTest::keyClick(shown, Qt::Key_Delete);
    // Both the page's own text and the bytes in the control are compared, so a change in just one
    // of them is noticed.
    QCOMPARE(m_window->page(0).text(), QByteArray("entry\r"));
    QCOMPARE(shown->bytes(), QByteArray("entry\r"));
    m_window->page(0).clear();
}

void TestLgwdw::selectionShowsOnlyWithFocus_data() {
    QTest::addColumn<QString>("focus");  // the control with the keyboard focus
    QTest::addColumn<bool>("shown");
    QTest::newRow("the page") << "EditField1" << true;
    QTest::newRow("the page list") << "ListBox1" << false;
    QTest::newRow("the status line") << "TextField1" << false;
}

// A page shows its selection only while it has the focus; elsewhere it
// looks as if nothing were selected, and the selection is still there.
void TestLgwdw::selectionShowsOnlyWithFocus() {
    QFETCH(QString, focus);
    QFETCH(bool, shown);
    // Taken from what is visible, so the test works whichever page is shown.
    const int index = m_window->EditField1(0)->isVisible() ? 0 : 1;
    editor::TextArea* page = m_window->EditField1(index);
    m_window->page(index).setText("a logged entry\rand another\r");
    // 20 positions cover "a logged entry" (14), its CR (1) and "and a" (5), so the selection
    // crosses a line end.
    m_window->page(index).select(0, 20);
    // The page is used directly, since a search for EditField1 could find the hidden one.
    QWidget* to = focus == "EditField1" ? page : m_window->centralWidget()->findChild<QWidget*>(focus);
    to->setFocus();
    // The focus may arrive late; counting pixels before it does would test the wrong state.
    QTRY_COMPARE(focusedControl(), to);

    // Works both ways: highlighting must be there with the focus and be missing without it.
    QCOMPARE(highlightedPixels(page) > 0, shown);
    QCOMPARE(viewOf(*page).selectedText(), QString("a logged entry\rand a"));
    m_window->page(index).clear();
}

// The shown page shows its vertical scroll bar at all times, its text
// fitting or not.
void TestLgwdw::pageShowsItsScrollBar() {
    const int index = m_window->EditField1(0)->isVisible() ? 0 : 1;
    m_window->page(index).setText("a logged entry\r");
    // Lets pending layout and scroll range updates run before the bar is read.
    QCoreApplication::processEvents();
    const QScrollBar* bar = viewOf(*m_window->EditField1(index)).verticalScrollBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), 0);  // the text fits
    m_window->page(index).clear();
}

// The macro creates the test object after QApplication and registerWindows(), so its App member
// starts with both in place.
VELORIN_GUI_TEST_MAIN(TestLgwdw)

#include "tst_lgwdw.moc"
