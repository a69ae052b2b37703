// The text area as the windows hold it: a widget whose view does the work.
// The focus, the keys, a font set on the area, the Edit menu's commands and
// what a screen reader reads all reach the view, and a reader finds one
// text, under the area's name.

#include "editor/textarea.h"
#include "platform/controls/fonts.h"
#include "textarea_testing.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

class TestTextAreaDoor : public QObject {
    Q_OBJECT
private slots:
    void focusKeysAndFontAreTheViews();
    void readerFindsOneTextUnderTheAreasName();
    void editCommandsActOnTheText_data();
    void editCommandsActOnTheText();
};

namespace {

// A window with a field and a text area after it, as the main window has.
struct Window {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    editor::TextArea* area = new editor::TextArea(&window);

    Window() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(area);
        area->setAccessibleName(QStringLiteral("Main text"));
        area->setBytes("caf\xC3\xA9\n", rowNamed("UTF8"));
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("window not exposed");
    }
};

}  // namespace

void TestTextAreaDoor::focusKeysAndFontAreTheViews() {
    Window w;
    editor::TextView& view = viewOf(*w.area);
    w.field->setFocus();
    QTest::keyClick(w.field, Qt::Key_Tab);
    QVERIFY(w.area->hasFocus());
    QCOMPARE(QApplication::focusWidget(), &view);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    QCOMPARE(w.area->bytes(), QByteArray("xcaf\xC3\xA9\n"));
    platform::setTextSize(w.area, 18);
    QCOMPARE(view.font().pixelSize(), 18);
}

void TestTextAreaDoor::readerFindsOneTextUnderTheAreasName() {
    Window w;
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(&viewOf(*w.area));
    QVERIFY(text);
    QCOMPARE(text->role(), QAccessible::EditableText);
    QCOMPARE(text->text(QAccessible::Name), QStringLiteral("Main text"));
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(w.area);
    QVERIFY(frame);
    QVERIFY(!frame->textInterface());
    QCOMPARE(frame->text(QAccessible::Name), QString());  // read once, as the text
}

void TestTextAreaDoor::editCommandsActOnTheText_data() {
    QTest::addColumn<QList<int>>("commands");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("clipboard");
    using C = platform::EditCommand;
    QTest::newRow("select all, copy") << QList<int>{int(C::SelectAll), int(C::Copy)} << QByteArray("caf\xC3\xA9\n")
                                      << QString::fromUtf8("caf\xC3\xA9\n");
    QTest::newRow("select all, cut") << QList<int>{int(C::SelectAll), int(C::Cut)} << QByteArray()
                                     << QString::fromUtf8("caf\xC3\xA9\n");
    QTest::newRow("select all, clear, undo")
        << QList<int>{int(C::SelectAll), int(C::Clear), int(C::Undo)} << QByteArray("caf\xC3\xA9\n") << "before";
    QTest::newRow("select all, paste") << QList<int>{int(C::SelectAll), int(C::Paste)} << QByteArray("before")
                                       << "before";
}

void TestTextAreaDoor::editCommandsActOnTheText() {
    QFETCH(QList<int>, commands);
    QFETCH(QByteArray, after);
    QFETCH(QString, clipboard);
    Window w;
    QApplication::clipboard()->setText(QStringLiteral("before"));
    for (const int command : commands)
        w.area->perform(platform::EditCommand(command));
    QCOMPARE(w.area->bytes(), after);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

QTEST_MAIN(TestTextAreaDoor)
#include "tst_textarea_door.moc"
