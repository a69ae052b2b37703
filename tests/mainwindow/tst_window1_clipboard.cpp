// The main text's way through the clipboard: "Copy", "paste", the backup a
// task makes and a dropped text keep every character, a leading byte-order
// mark included, in every encodings row.

#include "editor/textarea_testing.h"
#include "gui_test_main.h"
#include "window1_fixture.h"

#include "text/encodings.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

class TestWindow1Clipboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void copyAndPasteRoundTrip_data();
    void copyAndPasteRoundTrip();
    void pasteFromAnotherProgramKeepsTheMark();
    void backupKeepsTheMark();
    void droppedTextKeepsTheMark();

private:
    Window1* w = nullptr;
};

void TestWindow1Clipboard::initTestCase() { w = fixture::openMainWindow(); }

void TestWindow1Clipboard::init() {
    if (!Window1::existing())
        w = fixture::openMainWindow();
    fixture::prepare(w, {});
    QGuiApplication::clipboard()->clear();
}

void TestWindow1Clipboard::copyAndPasteRoundTrip_data() {
    QTest::addColumn<int>("row");
    for (int row = 1; row <= text::kEncodingRows; ++row)
        QTest::addRow("%d %s", row, text::encodingRow(row).name) << row;
}

// Copy puts the characters on the clipboard, paste writes them back in the
// row: the bytes come back as they were. A row that can write U+FEFF keeps
// it at the front; any other holds its substitute there, and keeps that.
void TestWindow1Clipboard::copyAndPasteRoundTrip() {
    QFETCH(int, row);
    const QString characters = QChar(0xFEFF) + QStringLiteral("<DT>caf\u00E9 \u65E5</DT>\r\n");
    const QByteArray bytes = text::encode(characters, row);
    w->TextArea1->setBytes(bytes, row);

    w->BevelButton3->click();  // "Copy"
    const QString copied = QGuiApplication::clipboard()->text();
    const text::EncodingRow& entry = text::encodingRow(row);
    if (entry.converter == text::Converter::Utf8 || QByteArrayView(entry.name).startsWith("UTF"))
        QCOMPARE(copied, characters);  // the Unicode rows hold every character
    else
        QCOMPARE(copied, text::decode(bytes, row));

    w->TextArea1->setBytes({}, row);
    w->BevelButton1->click();  // "paste"
    QCOMPARE(w->TextArea1->bytes(), bytes);
    QCOMPARE(w->TextField1->text(), QString::number(bytes.size()));
}

// An Internet Explorer export opened as it is: UTF-8 with a mark, pasted from
// a clipboard that holds UTF-8 bytes.
void TestWindow1Clipboard::pasteFromAnotherProgramKeepsTheMark() {
    const QByteArray marked = "\xEF\xBB\xBF<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n";
    auto* data = new QMimeData;
    data->setData("text/plain", marked);
    QGuiApplication::clipboard()->setMimeData(data);
    w->BevelButton1->click();
    QCOMPARE(w->TextArea1->bytes(), marked);
}

void TestWindow1Clipboard::backupKeepsTheMark() {
    fixture::prepare(w, "\xEF\xBB\xBF<b>x</b>");
    w->CheckBox4->setChecked(true);
    w->BevelButton4->click();  // "Apply": Delete All Tags, after the backup
    w->CheckBox4->setChecked(false);
    QCOMPARE(QGuiApplication::clipboard()->text(), QChar(0xFEFF) + QStringLiteral("<b>x</b>"));
    QCOMPARE(w->TextArea1->bytes(), QByteArray("\xEF\xBB\xBFx"));
}

void TestWindow1Clipboard::droppedTextKeepsTheMark() {
    QMimeData data;
    data.setData("text/plain", "\xEF\xBB\xBF<a>");
    QWidget* target = viewOf(*w->TextArea1).viewport();
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    QCOMPARE(w->TextArea1->bytes(), QByteArray("\xEF\xBB\xBF<a>"));
}

VELORIN_GUI_TEST_MAIN(TestWindow1Clipboard)
#include "tst_window1_clipboard.moc"
