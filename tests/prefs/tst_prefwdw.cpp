// The preferences window as it is built: its frame, its eleven controls with
// their run-time fonts, the encodings list, the tab order, the keys, and the
// one-window rule with both openers.

#include "gui_test_main.h"
#include "prefwdw_fixture.h"

#include "platform/controls/fonts.h"
#include "platform/no_click_coming.h"
#include "platform/open_list.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <optional>

using namespace prefwdw_fixture;

namespace {

// Checks the preferences window as built and as driven by mouse and keyboard, without going
// through every stored setting. The table of expected controls feeds one data-driven test, which
// finds each control by object name and compares its class, place, captions and fonts. The other
// tests open the window through the fixture, send clicks or keys, then read the window, the
// settings in Module1 and sometimes the file. Each test row runs between init() and cleanup(), so
// settings changed by one row are not meant to reach the next. Keys may take effect after the
// event returns, so tests either wait for the window to go or first make sure that no click is
// pending.
struct Expected {
    const char* name;
    const char* kind;  // class name
    QRect design;      // in the content area
    const char* caption;
    const char* accessibleName;
    const char* font;  // after the Open handlers
    // A 0 must also come back from platform::textSize(), but the pixel size check is then skipped,
    // since the default size is not fixed here.
    int size;          // 0 = the default size
    bool bold;
};

// clang-format off
const Expected kControls[] = {
    {"PushButton1", "QPushButton", {296, 257, 80, 24}, "Apply", "Apply", "Helvetica", 11, true},
    {"PushButton2", "QPushButton", {196, 257, 80, 24}, "Cancel", "Cancel", "Helvetica", 11, true},
    {"BevelButton1", "QToolButton", {20, 253, 110, 30}, "Default", "Default", "Helvetica", 11, true},
    {"CheckBox1", "QCheckBox", {60, 43, 52, 20}, "Log", "Log", "Helvetica", 11, true},
    {"Label1", "QLabel", {60, 101, 63, 20}, "Renderer", "Renderer", "Helvetica", 11, true},
    {"ComboBox1", "QComboBox", {126, 100, 108, 22}, "", "Renderer", "Consolas", 12, false},
    {"TextField1", "QLineEdit", {198, 43, 80, 22}, "", "Max Size", "Consolas", 0, false},
    {"Label2", "QLabel", {134, 45, 62, 20}, "Max Size", "Max Size", "Helvetica", 11, true},
    {"Label3", "QLabel", {284, 45, 46, 20}, "Bytes", "Bytes", "Helvetica", 11, true},
    {"ComboBox2", "QComboBox", {94, 157, 280, 22}, "", "Encodings", "Consolas", 12, false},
    {"Label4", "QLabel", {23, 158, 68, 20}, "Encodings", "Encodings", "Helvetica", 11, true},
};
// clang-format on

QString captionOf(const QWidget* w) {
    // Push buttons, tool buttons and check boxes all derive from QAbstractButton, so one cast
    // serves the three. The combo boxes and the line edit fall through to a null string, which
    // compares equal to the empty caption in the table.
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    return QString();
}

}  // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row,
// so a renamed test needs its data slot renamed too.
class TestPrefwdw : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void frame();
    void controls_data();
    void controls();
    void lists();
    void tabOrder();
    void defaultTakesNoFocus();
    void returnPressesApply_data();
    void returnPressesApply();
    void escapePressesNothing_data();
    void escapePressesNothing();
    void openListOwnsReturn_data();
    void openListOwnsReturn();
    void openers_data();
    void openers();
    void secondRequestKeepsEdits();

private:
    // Holds the fixture for one test row; tests reach the application object and the recorded
    // message box texts through it.
    std::unique_ptr<Session> m_session;
};

void TestPrefwdw::init() { m_session = std::make_unique<Session>(); }

// Runs after each row, so a message box that no test here expects fails the row in which it
// appeared, without a check in every test.
void TestPrefwdw::cleanup() {
    QCOMPARE(m_session->boxes->texts, QStringList());
    m_session.reset();
}

// A modal dialog of fixed size with a close box only and no menu bar.
void TestPrefwdw::frame() {
    prefwdw* w = openPreferences();
    QCOMPARE(w->windowTitle(), QStringLiteral("Preferences"));
    QCOMPARE(w->centralWidget()->size(), QSize(392, 300));
    QCOMPARE(w->minimumSize(), QSize(392, 300));
    QCOMPARE(w->maximumSize(), QSize(392, 300));
    // Minimum and maximum are equal, so Qt clamps the request for 500 by 400 back to 392 by 300.
    w->resize(500, 400);
    QCOMPARE(w->size(), QSize(392, 300));
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(w->windowModality(), Qt::ApplicationModal);
    QCOMPARE(w->menuWidget(), nullptr);
}

void TestPrefwdw::controls_data() {
    QTest::addColumn<int>("index");
    // Rows carry only an index into kControls, so a control added to the table gets its own test
    // row, and Expected needs no registration as a Qt meta type.
    for (int i = 0; i < int(std::size(kControls)); ++i)
        QTest::addRow("%s", kControls[i].name) << i;
}

void TestPrefwdw::controls() {
    QFETCH(int, index);
    const Expected& e = kControls[index];
    prefwdw* w = openPreferences();
    QWidget* content = w->centralWidget();
    auto* c = content->findChild<QWidget*>(QLatin1String(e.name));
    QVERIFY(c);
    // Compares the exact class name as text, so a subclass with its own Q_OBJECT would fail here
    // even though a cast to the base would succeed.
    QCOMPARE(c->metaObject()->className(), e.kind);
    QCOMPARE(c->parentWidget(), content);
    QCOMPARE(c->geometry(), e.design);
    QVERIFY(c->isVisible() && c->isEnabled());
    QCOMPARE(captionOf(c), QString::fromUtf8(e.caption));
    QCOMPARE(c->accessibleName(), QString::fromUtf8(e.accessibleName));

    QCOMPARE(platform::textFont(c), QString::fromUtf8(e.font));
    QCOMPARE(platform::textSize(c), qreal(e.size));
    QCOMPARE(platform::isBold(c), e.bold);
    // QFontInfo describes the font really matched, not the one asked for. Where Consolas is
    // replaced by a proportional font, the name check above can still pass and this one fails.
    const QFontInfo shown(c->font());
    QCOMPARE(shown.fixedPitch(), QLatin1String(e.font) == QLatin1String("Consolas"));
    if (e.size)
        QCOMPARE(c->font().pixelSize(), e.size);
    QCOMPARE(c->font().bold(), e.bold);
}

// The renderer's two rows; the encodings list: a separator, then rows 1 to
// 97 with the very names the main window lists at the same rows.
void TestPrefwdw::lists() {
    Window1* main = openMainWindow();
    prefwdw* w = openPreferences();
    QCOMPARE(w->ComboBox1->count(), 2);
    QCOMPARE(w->ComboBox1->itemText(0), QStringLiteral("Native"));
    QCOMPARE(w->ComboBox1->itemText(1), QStringLiteral("WebKit"));

    QComboBox* list = w->ComboBox2;
    QCOMPARE(list->count(), 98);
    // Qt marks a combo box separator with this text in the accessible description role, which
    // tells a real separator from a row that is merely blank.
    QCOMPARE(list->itemData(0, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
    QCOMPARE(list->itemText(0), QString());
    QCOMPARE(list->itemText(1), QStringLiteral("ASCII"));
    QCOMPARE(list->itemText(78), QStringLiteral("SystemDefault"));
    QCOMPARE(list->itemText(79), QStringLiteral("UCS4"));
    QCOMPARE(list->itemText(97), QStringLiteral("WindowsVietnamese"));
    QCOMPARE(main->ComboBox2->count(), 98);
    for (int row = 1; row <= 97; ++row)
        QCOMPARE(list->itemText(row), main->ComboBox2->itemText(row));
}

// Tab skips the labels and the "Default" button, which takes no focus.
void TestPrefwdw::tabOrder() {
    prefwdw* w = openPreferences();
    QWidget* content = w->centralWidget();
    QStringList visited;
    QWidget* c = w->PushButton1;
    // The focus chain is a ring that holds every widget of the window, including inner parts of
    // controls and those Tab passes over. The filter keeps direct children of the content area
    // that accept Tab. The test comes at the end of the loop because the walk starts on the widget
    // that also ends it.
    do {
        if (c->parentWidget() == content && (c->focusPolicy() & Qt::TabFocus))
            visited << c->objectName();
        c = c->nextInFocusChain();
    } while (c != w->PushButton1);
    QCOMPARE(visited, (QStringList{"PushButton1", "PushButton2", "CheckBox1", "ComboBox1", "TextField1", "ComboBox2"}));
    for (QWidget* none : std::initializer_list<QWidget*>{w->BevelButton1, w->Label1, w->Label2, w->Label3, w->Label4})
        QCOMPARE(none->focusPolicy(), Qt::NoFocus);
}

// "Apply" is the default button; pressing "Default" leaves the focus where
// it was.
void TestPrefwdw::defaultTakesNoFocus() {
    prefwdw* w = openPreferences();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(w->PushButton1->isDefault());
    QVERIFY(!w->PushButton2->isDefault());
    // The focus starts in a known place, away from the button, so that a click that took it would
    // show.
    w->TextField1->setFocus();
    QTest::mouseClick(w->BevelButton1, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), w->TextField1);
    QCOMPARE(w->TextField1->text(), QStringLiteral("20000"));  // Default ran
}

void TestPrefwdw::returnPressesApply_data() {
    QTest::addColumn<QString>("focus");
    for (const char* name : {"PushButton1", "PushButton2", "CheckBox1", "ComboBox1", "TextField1", "ComboBox2"})
        QTest::addRow("%s", name) << name;
}

// Return presses "Apply" wherever the focus is, "Cancel" included.
void TestPrefwdw::returnPressesApply() {
    QFETCH(QString, focus);
    // "Apply" closes and deletes the window, so a QPointer is needed; it turns null where a plain
    // pointer would dangle.
    QPointer<prefwdw> w = openPreferences();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->CheckBox1->setChecked(true);
    // 4321 differs from the 20000 stored at the start, so finding it in zlsz shows that "Apply"
    // ran and the window did not just close.
    w->TextField1->setText(QStringLiteral("4321"));
    auto* target = w->centralWidget()->findChild<QWidget*>(focus);
    target->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(gone(w));
    QVERIFY(Module1::c_lg);
    QCOMPARE(Module1::zlsz, 4321);
}

// Shares the rows above, so both keys are tried from the same six focus positions.
void TestPrefwdw::escapePressesNothing_data() { returnPressesApply_data(); }

// Escape is no key of this window: no button answers it.
void TestPrefwdw::escapePressesNothing() {
    QFETCH(QString, focus);
    const QByteArray fileBefore = prefs_fixture::readFile();
    QPointer<prefwdw> w = openPreferences();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // An unsaved tick tells the buttons apart: "Apply" would set c_lg and close the window,
    // "Cancel" would close it, and "Default" would clear the tick.
    w->CheckBox1->setChecked(true);
    w->centralWidget()->findChild<QWidget*>(focus)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Comes before the checks below, which would prove little while a click caused by the key was
    // still to arrive.
    QVERIFY(noClickOnItsWay(*w));
    QVERIFY(!gone(w));
    QVERIFY(w->isVisible());
    QVERIFY(w->CheckBox1->isChecked());
    QVERIFY(!Module1::c_lg);
    QCOMPARE(prefs_fixture::readFile(), fileBefore);
}

void TestPrefwdw::openListOwnsReturn_data() {
    QTest::addColumn<QString>("list");  // "" for none: the key goes to "Max Size"
    QTest::addColumn<int>("key");
    // The system hands the keys to the open list's own window, or to the
    // dialog while the list holds the keyboard.
    QTest::addColumn<bool>("toList");
    // Two lists, two receivers and two keys give eight rows; the row after the loops is the
    // contrast case with no list open.
    for (const char* list : {"Encodings", "Renderer"}) {
        for (const bool toList : {true, false}) {
            const char* to = toList ? "to the list" : "to the dialog";
            QTest::addRow("%s, Return %s", list, to) << list << int(Qt::Key_Return) << toList;
            QTest::addRow("%s, Enter %s", list, to) << list << int(Qt::Key_Enter) << toList;
        }
    }
    QTest::addRow("Max Size, Return") << "" << int(Qt::Key_Return) << false;
}

// Return (and Enter) in a list opened with its arrow chooses the row under
// the keyboard and closes the list only; elsewhere it still presses "Apply".
void TestPrefwdw::openListOwnsReturn() {
    QFETCH(QString, list);
    QFETCH(int, key);
    QFETCH(bool, toList);
    const QByteArray fileBefore = prefs_fixture::readFile();
    QPointer<prefwdw> w = openPreferences();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Serves as a tripwire: if Return leaked from an open list to "Apply", zlsz would become 4321
    // instead of staying 20000.
    w->TextField1->setText(QStringLiteral("4321"));
    if (list.isEmpty()) {
        w->TextField1->setFocus();
        // Sent to the window and not to a widget, so the key takes the same route as in the rows
        // where the dialog receives it.
        QTest::keyClick(w->windowHandle(), Qt::Key(key));
        QTRY_VERIFY(gone(w));
        QCOMPARE(Module1::zlsz, 4321);
        QVERIFY(prefs_fixture::readFile() != fileBefore);
        return;
    }
    QComboBox* box = list == "Encodings" ? w->ComboBox2 : w->ComboBox1;
    // Down moves one row, so the test needs a row below the current one: the renderer goes from 0
    // to 1, the encodings from 78 to 79.
    const int before = box->currentIndex();
    QWidget* popup = openByArrow(box);
    QVERIFY(popup);
    QWindow* to = toList ? popup->windowHandle() : w->windowHandle();
    QTest::keyClick(to, Qt::Key_Down);
    QTest::keyClick(to, Qt::Key(key));

    QTRY_VERIFY(!box->view()->isVisible());
    QVERIFY(noClickOnItsWay(*w));
    QVERIFY(!gone(w));
    QVERIFY(w->isVisible());
    QCOMPARE(box->currentIndex(), before + 1);
    QCOMPARE(Module1::zlsz, 20000);
    QCOMPARE(prefs_fixture::readFile(), fileBefore);
}

void TestPrefwdw::openers_data() {
    QTest::addColumn<bool>("fromButton");
    QTest::addColumn<bool>("busy");
    QTest::addRow("File menu") << false << false;
    QTest::addRow("File menu during a task") << false << true;
    QTest::addRow("main window's button") << true << false;
    QTest::addRow("main window's button during a task") << true << true;
}

// Both openers show the window, also while a task runs on the main text,
// and change no setting.
void TestPrefwdw::openers() {
    QFETCH(bool, fromButton);
    QFETCH(bool, busy);
    Window1* main = openMainWindow();
    // The result is kept in a named variable to the end of the test, so that the task still counts
    // as running when rrn is checked below.
    const auto task = busy ? Module1::rrn.take() : std::nullopt;
    if (fromButton)
        QTest::mouseClick(main->BevelButton7, Qt::LeftButton);
    else
        QVERIFY(m_session->app().handleMenu(QStringLiteral("FilePreferences"), 0));
    // Looks the window up without asking for it to be opened, so it is found only if the opener
    // under test made it.
    prefwdw* w = prefwdw::existing();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The left edge is half the screen width less half the window's 392: 960 - 196 = 764.
    QCOMPARE(QPoint(w->Left(), w->Top()), QPoint(764, 215));
    QCOMPARE(bool(Module1::rrn), busy);
    QCOMPARE(Module1::zlsz, 20000);
    QCOMPARE(Module1::encode_numbr, 78);
}

// Asking again while the window is open returns it as the user left it.
void TestPrefwdw::secondRequestKeepsEdits() {
    // All three edits differ from the starting values (no tick, 20000, row 78), so a second
    // request that loaded the settings again would be noticed.
    prefwdw* w = openPreferences();
    w->CheckBox1->setChecked(true);
    w->TextField1->setText(QStringLiteral("123"));
    w->ComboBox2->setCurrentIndex(5);
    QVERIFY(m_session->app().handleMenu(QStringLiteral("FilePreferences"), 0));
    QCOMPARE(prefwdw::existing(), w);
    QVERIFY(w->CheckBox1->isChecked());
    QCOMPARE(w->TextField1->text(), QStringLiteral("123"));
    QCOMPARE(w->ComboBox2->currentIndex(), 5);
    const QWidgetList windows = QApplication::topLevelWidgets();
    // existing() can return only one window, so a second one would escape the pointer check;
    // counting the top-level widgets finds it.
    QCOMPARE(std::count_if(windows.begin(), windows.end(), [](QWidget* t) { return qobject_cast<prefwdw*>(t); }), 1);
}

VELORIN_GUI_TEST_MAIN(TestPrefwdw)
#include "tst_prefwdw.moc"
