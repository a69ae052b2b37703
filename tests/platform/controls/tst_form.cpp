// A row whose kind lives in a layer above the platform (the editor's text
// area) names its maker: Form builds it through that maker and gives it the
// row's common values as it gives them to every control, and a text area
// row without a maker is a fault of its table, told at once. A text field
// holds as many characters as its row allows.

#include "platform/controls/design.h"
#include "platform/controls/fonts.h"
#include "platform/controls/form.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <array>
#include <stdexcept>

namespace {

using enum platform::Kind;

// A control from above, as a window's table names it: the row is handed
// over, so that the maker reads what only its kind has (read-only).
QWidget* makeEdit(const platform::DesignRow& row, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(row.readOnly);
    return edit;
}

}  // namespace

class TestForm : public QObject {
    Q_OBJECT
private slots:
    void rowMadeByItsMakerGetsTheCommonValues();
    void textAreaRowWithoutMakerIsRefused();
    void textFieldHoldsItsLimit_data();
    void textFieldHoldsItsLimit();
};

void TestForm::rowMadeByItsMakerGetsTheCommonValues() {
    QWidget window;
    platform::Form form(&window, QSize(200, 100));
    // clang-format off
    const std::array<platform::DesignRow, 2> rows = {{
        {.kind = TextArea, .name = "EditField1", .left = 10, .top = 20, .width = 100, .height = 50,
         .font = "System", .size = 12, .bold = true, .textColor = 0x102030, .enabled = false,
         .readOnly = true, .accessibleName = "Some text", .make = makeEdit},
        {.kind = TextArea, .name = "EditField2", .left = 10, .top = 80, .width = 100, .height = 10,
         .visible = false, .make = makeEdit},
    }};
    // clang-format on
    form.create(rows);
    auto* made = form.get<QLineEdit>("EditField1");
    QCOMPARE(made->objectName(), QString("EditField1"));
    QCOMPARE(made->parentWidget(), &window);
    QVERIFY(made->isReadOnly());
    QCOMPARE(made->accessibleName(), QString("Some text"));
    QCOMPARE(platform::textFont(made), QString("System"));
    QCOMPARE(platform::textSize(made), 12.0);
    QVERIFY(platform::isBold(made));
    QCOMPARE(made->palette().color(QPalette::Text), QColor(0x102030));
    QVERIFY(!made->isEnabled());
    QCOMPARE(made->geometry(), QRect(10, 20, 100, 50));
    auto* hidden = form.get<QLineEdit>("EditField2");
    QVERIFY(!hidden->isReadOnly());
    QVERIFY(hidden->isHidden());
}

void TestForm::textAreaRowWithoutMakerIsRefused() {
    QWidget window;
    platform::Form form(&window, QSize(200, 100));
    const std::array<platform::DesignRow, 1> rows = {{{.kind = TextArea, .name = "EditField1"}}};
    QVERIFY_THROWS_EXCEPTION(std::logic_error, form.create(rows));
}

void TestForm::textFieldHoldsItsLimit_data() {
    QTest::addColumn<int>("limitText");
    QTest::addColumn<int>("kept");  // of 40,000 characters pasted
    QTest::newRow("no limit") << 0 << 40'000;
    QTest::newRow("a limit") << 12 << 12;
}

// A text field keeps as many characters as its row allows, what is pasted
// included; a row without a limit sets none.
void TestForm::textFieldHoldsItsLimit() {
    QFETCH(int, limitText);
    QFETCH(int, kept);
    QWidget window;
    platform::Form form(&window, QSize(200, 100));
    const std::array<platform::DesignRow, 1> rows = {
        {{.kind = TextField, .name = "TextField1", .width = 100, .height = 20, .limitText = limitText}}};
    form.create(rows);
    auto* field = form.get<QLineEdit>("TextField1");
    const QString pasted = QString("a").repeated(39'999) + "Z";
    QGuiApplication::clipboard()->setText(pasted);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), pasted.left(kept));
}

QTEST_MAIN(TestForm)
#include "tst_form.moc"
