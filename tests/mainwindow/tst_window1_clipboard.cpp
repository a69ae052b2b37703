// The main text's way through the clipboard: "Copy", "paste", the backup a
// task makes and a dropped text keep every character, a leading byte-order
// mark included, in every encodings row, and a copy pasted back gives its
// bytes, those no character reads included; a large text's copy, made off
// the user-interface thread, keeps every byte.

#include "editor/core/encoding_rows.h"
#include "editor/textarea_testing.h"
#include "gui_test_main.h"
#include "window1_fixture.h"

#include "platform/msgbox_capture.h"
#include "text/date_rewrite.h"
#include "text/encodings.h"
#include "text/thread1.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <thread>

class TestWindow1Clipboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void copyAndPasteRoundTrip_data();
    void copyAndPasteRoundTrip();
    void pasteFromAnotherProgramKeepsTheMark();
    void copiesComeBackAsTheirBytes_data();
    void copiesComeBackAsTheirBytes();
    void aRectangleComesBackAsItsBytes();
    void anotherProgramsTextComesAsItIs_data();
    void anotherProgramsTextComesAsItIs();
    void copiesBetweenByteOrdersReadAsCopied_data();
    void copiesBetweenByteOrdersReadAsCopied();
    void backupKeepsTheMark();
    void droppedTextKeepsTheMark();
    void largeCopyKeepsEveryByte_data();
    void largeCopyKeepsEveryByte();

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

void TestWindow1Clipboard::copiesComeBackAsTheirBytes_data() {
    QTest::addColumn<QString>("copy");   // "Copy" (the button) or "Ctrl+C" over the whole text
    QTest::addColumn<QString>("paste");  // "paste" (the button) or "Ctrl+V" at the end
    QTest::newRow("Copy, paste") << "Copy"
                                 << "paste";
    QTest::newRow("Copy, Ctrl+V") << "Copy"
                                  << "Ctrl+V";
    QTest::newRow("Ctrl+C, paste") << "Ctrl+C"
                                   << "paste";
}

// Bytes the text's encoding reads as no character go to the clipboard as
// they are, beside the readable text: a copy pasted back into the text
// gives them again, and another program reads U+FFFD for them.
void TestWindow1Clipboard::copiesComeBackAsTheirBytes() {
    QFETCH(QString, copy);
    QFETCH(QString, paste);
    const QByteArray bytes(
        "a\xFF"
        "b\xE9"
        "c\r\n");
    fixture::prepare(w, {});
    w->TextArea1->setBytes(bytes, text::kSystemDefaultRow);
    editor::TextView& view = viewOf(*w->TextArea1);
    view.setFocus();
    if (copy == "Copy") {
        w->BevelButton3->click();
    } else {
        press(view, "Ctrl+A");
        press(view, "Ctrl+C");
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\uFFFDb\uFFFDc\r\n"));
    if (paste == "paste") {
        w->BevelButton1->click();
    } else {
        press(view, "Ctrl+End");
        press(view, "Ctrl+V");
    }
    QCOMPARE(w->TextArea1->bytes(), bytes + bytes);
    QCOMPARE(w->TextField1->text(), QString::number(2 * bytes.size()));
}

// A rectangle copied by keys carries its rows' bytes: pasted at the end, a
// row past it on a line of its own, the bytes UTF-8 reads as no character
// come back as they were.
void TestWindow1Clipboard::aRectangleComesBackAsItsBytes() {
    const QByteArray bytes(
        "\xFF"
        "1\n\xFF"
        "2\n");
    w->TextArea1->setBytes(bytes, rowNamed("UTF8"));
    editor::TextView& view = viewOf(*w->TextArea1);
    view.setFocus();
    press(view, "Ctrl+Home");
    press(view, "Alt+Shift+Right");
    press(view, "Alt+Shift+Down");
    press(view, "Ctrl+C");
    press(view, "Ctrl+End");
    press(view, "Ctrl+V");
    const QByteArray after = bytes + "\xFF\n\xFF";
    QCOMPARE(w->TextArea1->bytes(), after);
    QCOMPARE(w->TextField1->text(), QString::number(after.size()));
}

void TestWindow1Clipboard::anotherProgramsTextComesAsItIs_data() {
    QTest::addColumn<QString>("format");      // the one type it is offered under
    QTest::addColumn<QByteArray>("offered");  // its bytes
    QTest::addColumn<QString>("paste");       // "Ctrl+V" or "paste" (the button)
    QTest::addColumn<QByteArray>("after");    // the main text's bytes, UTF-8
    const QString plain = QStringLiteral("text/plain");
    QTest::newRow("CR LF, Ctrl+V") << plain << QByteArray("one\r\ntwo\r\n") << "Ctrl+V" << QByteArray("one\r\ntwo\r\n");
    QTest::newRow("a NUL at its end, Ctrl+V") << plain << QByteArray("W\0", 2) << "Ctrl+V" << QByteArray("W\0", 2);
    QTest::newRow("a NUL at its end, paste") << plain << QByteArray("W\0", 2) << "paste" << QByteArray("W\0", 2);
    QTest::newRow("a NUL inside, Ctrl+V") << plain << QByteArray("W\0X", 3) << "Ctrl+V" << QByteArray("W\0X", 3);
    // Offered only under the name that says UTF-8, as some programs do
    // (xclip -t 'text/plain;charset=utf-8'), a leading mark kept.
    const QByteArray marked("\xEF\xBB\xBFQ1");
    for (const QString paste : {"Ctrl+V", "paste"}) {
        QTest::addRow("named UTF-8 alone, %s", qPrintable(paste))
            << "text/plain;charset=utf-8" << marked << paste << marked;
        QTest::addRow("named UTF-8 otherwise, %s", qPrintable(paste))
            << "text/plain; charset=\"UTF-8\"" << QByteArray("Q1") << paste << QByteArray("Q1");
        QTest::addRow("in UTF-16, %s", qPrintable(paste))
            << "text/plain;charset=utf-16le" << QByteArray("Q\0\xE9\0", 4) << paste << QByteArray("Q\xC3\xA9");
        // Neither reads as text: nothing goes in.
        QTest::addRow("in a character set Qt does not read, %s", qPrintable(paste))
            << "text/plain;charset=x-none" << QByteArray("Q1") << paste << QByteArray();
        QTest::addRow("a picture, %s", qPrintable(paste))
            << "image/png" << QByteArray("\x89PNG") << paste << QByteArray();
    }
}

// Another program's text pasted into the empty main text: its line ends
// and NULs as they come, one at its end included, whichever type names it
// text; data that holds no text changes nothing.
void TestWindow1Clipboard::anotherProgramsTextComesAsItIs() {
    QFETCH(QString, format);
    QFETCH(QByteArray, offered);
    QFETCH(QString, paste);
    QFETCH(QByteArray, after);
    auto* data = new QMimeData;
    data->setData(format, offered);
    QGuiApplication::clipboard()->setMimeData(data);
    editor::TextView& view = viewOf(*w->TextArea1);
    if (paste == "paste") {
        w->BevelButton1->click();
    } else {
        view.setFocus();
        press(view, "Ctrl+V");
    }
    QCOMPARE(w->TextArea1->bytes(), after);
    QCOMPARE(w->TextField1->text(), QString::number(after.size()));
    QCOMPARE(w->Label2->text().endsWith(QLatin1String("Completed. ")), !after.isEmpty() && paste == "paste");
}

void TestWindow1Clipboard::copiesBetweenByteOrdersReadAsCopied_data() {
    QTest::addColumn<QString>("paste");  // "paste" (the button) or "Ctrl+V" at the end
    QTest::newRow("paste") << "paste";
    QTest::newRow("Ctrl+V") << "Ctrl+V";
}

// Two "UTF16" texts, one little-endian by its mark and one big-endian
// without: a copy of the one goes into the other as its characters, in the
// order the other is written in, not as bytes of the other order.
void TestWindow1Clipboard::copiesBetweenByteOrdersReadAsCopied() {
    QFETCH(QString, paste);
    const int row = rowNamed("UTF16");
    const QString copied = QStringLiteral("caf\u00E9\n");
    QByteArray little("\xFF\xFE", 2);
    for (const QChar c : copied)
        little += QByteArray(1, char(c.unicode() & 0xFF)) + QByteArray(1, char(c.unicode() >> 8));
    w->TextArea1->setBytes(little, row);
    w->BevelButton3->click();  // "Copy"

    const QByteArray big("\0x", 2);
    w->TextArea1->setBytes(big, row);
    if (paste == "paste") {
        w->BevelButton1->click();
    } else {
        editor::TextView& view = viewOf(*w->TextArea1);
        view.setFocus();
        press(view, "Ctrl+End");
        press(view, "Ctrl+V");
    }
    const QByteArray after = w->TextArea1->bytes();
    QVERIFY(after.startsWith(big));
    QCOMPARE(text::decode(after, row), QStringLiteral("x") + QGuiApplication::clipboard()->text());
    QVERIFY(QGuiApplication::clipboard()->text().endsWith(copied));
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

namespace {

// What comes before a large text's copy.
enum class Before {
    Nothing,
    KeyInTheMiddle,   // Scintilla's gap stands there
    RewriteUnderWay,  // its worker reads the text, lent to it
};

// Some MiB of numbered bookmark lines, each of them told apart.
QByteArray largeExport() {
    QByteArray text;
    for (int line = 0; text.size() < (6 << 20); ++line)
        text += "<DT><A HREF=\"http://example.com/" + QByteArray::number(line) +
                "\" ADD_DATE=\"1000000000\">caf\xc3\xa9 \xe6\x97\xa5</A>\n";
    return text;
}

}  // namespace

Q_DECLARE_METATYPE(Before)

void TestWindow1Clipboard::largeCopyKeepsEveryByte_data() {
    QTest::addColumn<Before>("before");
    QTest::addColumn<bool>("backup");  // the backup before Delete All Tags, else "Copy"
    QTest::newRow("Copy") << Before::Nothing << false;
    QTest::newRow("Copy after a key in the middle") << Before::KeyInTheMiddle << false;
    QTest::newRow("Copy while a rewrite reads the text") << Before::RewriteUnderWay << false;
    QTest::newRow("backup") << Before::Nothing << true;
    QTest::newRow("backup after a key in the middle") << Before::KeyInTheMiddle << true;
}

// The copy is made on other threads while the window answers: it holds the
// text as it was when asked, every byte where it was.
void TestWindow1Clipboard::largeCopyKeepsEveryByte() {
    QFETCH(Before, before);
    QFETCH(bool, backup);
    QByteArray text = largeExport();
    fixture::prepare(w, text);
    MsgBoxCapture boxes;
    if (before == Before::KeyInTheMiddle) {
        const qint64 middle = text.indexOf('\n', text.size() / 2) + 1;
        w->TextArea1->placeCaret(middle);
        QTest::keyClick(&viewOf(*w->TextArea1), Qt::Key_X);
        text.insert(middle, 'x');
        QCOMPARE(w->TextArea1->bytes(), text);
    }
    // The rewrite's worker waits until the copy is made.
    static std::atomic<bool> release = false;
    release = false;
    const Thread1::ScanInParts held = [](QByteArrayView whole, text::DateField field, std::stop_token stop,
                                         std::mt19937_64& generator, const text::DatePartTaker& take,
                                         qsizetype partSize) -> std::optional<std::int64_t> {
        while (!release && !stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return text::rewriteDatesInParts(whole, field, stop, generator, take, partSize);
    };
    const auto restore = qScopeGuard([inParts = Thread1::scanInParts.exchange(held)] {
        release = true;
        // A rewrite left by a failure ends before the next row.
        if (!QTest::qWaitFor([] { return !Module1::rrn; }))
            qWarning("the rewrite did not end");
        Thread1::scanInParts = inParts;
    });
    if (before == Before::RewriteUnderWay) {
        w->PushButton4->click();  // "Rewrite ADD_DATE"
        QVERIFY(Module1::rrn);
    }

    if (backup) {
        w->CheckBox4->setChecked(true);
        w->BevelButton4->click();  // "Apply": Delete All Tags, after the backup
        w->CheckBox4->setChecked(false);
        QCOMPARE(w->Label2->text(), QStringLiteral("Status : (Delete All Tags) Completed"));
    } else {
        w->BevelButton3->click();  // "Copy"
        QCOMPARE(w->Label2->text(), QStringLiteral("Status : (Copy) Completed. "));
    }
    QCOMPARE(boxes.texts, QStringList());
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QVERIFY(copied->text().toUtf8() == text);

    if (before == Before::RewriteUnderWay) {
        // The rewrite goes on to its end as if nothing had read beside it.
        release = true;
        QTRY_VERIFY(w->Label2->text().startsWith(QStringLiteral("Status : Rewrite ADD_DATE Completed (")));
        QVERIFY(!Module1::rrn);
        QCOMPARE(w->TextArea1->byteLength(), text.size());
    }
}

VELORIN_GUI_TEST_MAIN(TestWindow1Clipboard)
#include "tst_window1_clipboard.moc"
