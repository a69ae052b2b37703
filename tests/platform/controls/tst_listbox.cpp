// The list box: its selected row as the windows read and set it, the Change
// binding, which also reports a selection the user clears, and row heights.

#include "platform/controls/bind.h"
#include "platform/controls/listbox.h"
#include "platform/window.h"

#include <QTest>

#include <stdexcept>

namespace {

// A window whose Change handler records the list's selected row each time.
class Owner : public platform::Window {
public:
    // Reads the row back from the list inside the handler, so a recorded value also shows that
    // listIndex() was already up to date when Change arrived.
    void ListBox1_Change(platform::ListBox* list) { changes.append(list->listIndex()); }
    QList<int> changes;
};

// visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the list
// itself. The row must exist and the list must be laid out, or the rectangle has no usable centre.
void clickRow(platform::ListBox& list, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualItemRect(list.item(row)).center());
}

}  // namespace

class TestListBox : public QObject {
    Q_OBJECT
private slots:
    void selection();
    void outOfRangeKeepsSelection_data();
    void outOfRangeKeepsSelection();
    void rowHeightAndPictures();
};

void TestListBox::selection() {
    Owner owner;
    auto* list = new platform::ListBox(&owner);
    platform::onChange(&owner, list, &Owner::ListBox1_Change);
    list->addRow(QStringLiteral("Network"));
    list->addRow(QStringLiteral("System"));
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // lastIndex is the index of the last row, not the count: two rows give 1. Adding rows selects
    // none of them.
    QCOMPARE(list->lastIndex(), 1);
    QCOMPARE(list->listIndex(), -1);
    QCOMPARE(list->selCount(), 0);

    // Setting the row from code reports a Change just as a click does, so the three steps record
    // 1, 0 and -1.
    list->setListIndex(1);
    clickRow(*list, 0);
    clickRow(*list, 0, Qt::ControlModifier);  // the user clears the selection
    QCOMPARE(owner.changes, (QList<int>{1, 0, -1}));
    QCOMPARE(list->listIndex(), -1);
    QCOMPARE(list->selCount(), 0);
    // Clearing from code is reported too, which appends 1 and then -1.
    list->setListIndex(1);
    list->setListIndex(-1);
    QCOMPARE(owner.changes, (QList<int>{1, 0, -1, 1, -1}));
}

void TestListBox::outOfRangeKeepsSelection_data() {
    QTest::addColumn<int>("row");
    // With two rows the accepted values run from -1 to 1, so 2 and -2 are the nearest ones
    // outside.
    QTest::newRow("past the last row") << 2;
    QTest::newRow("below -1") << -2;
}

void TestListBox::outOfRangeKeepsSelection() {
    QFETCH(int, row);
    platform::ListBox list;
    list.addRow(QStringLiteral("a"));
    list.addRow(QStringLiteral("b"));
    // Selects a row other than the initial -1, so that a refused call which reset the selection
    // would show.
    list.setListIndex(1);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.setListIndex(row));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.setRowPicture(row, QPixmap()));
    QCOMPARE(list.listIndex(), 1);
}

void TestListBox::rowHeightAndPictures() {
    platform::ListBox list;
    list.setDefaultRowHeight(22);
    list.addRow(QStringLiteral("with a picture"));
    list.addRow(QStringLiteral("without"));
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    list.setRowPicture(0, picture);
    // A null pixmap is accepted and leaves the row without an icon.
    list.setRowPicture(1, QPixmap());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(!list.item(0)->icon().isNull());
    QVERIFY(list.item(1)->icon().isNull());
    for (int row : {0, 1})
        QCOMPARE(list.visualItemRect(list.item(row)).height(), 22);
}

QTEST_MAIN(TestListBox)
#include "tst_listbox.moc"
