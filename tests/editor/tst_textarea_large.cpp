// Texts of 2 GiB and more: Scintilla indexes a document's lines by 32-bit
// positions unless it is made for large texts, and breaks on a line that
// starts past 2^31 (moving to the end of such a text ended the program).
// Every document the area shows is made for them, whichever way its text
// came in.

#include "editor/textarea_view.h"
#include "textarea_testing.h"

#include <QTest>

#include <algorithm>
#include <optional>
#include <thread>

namespace {

// A line of bookmarks without line ends, long enough for display breaks.
QByteArray flatLine() {
    QByteArray line;
    while (line.size() < 20000)
        line += "<DT><A HREF=\"https://example.org/\">caf\xC3\xA9</A> ";
    return line;
}

// The rewrite's way: a document ordered here, made and filled on another
// thread, then shown.
void showLoaded(editor::TextView& area, const QByteArray& text) {
    std::optional<editor::LoadingOrder> order = area.orderLoading(text.size());
    QVERIFY(order);
    std::optional<editor::LoadingText> loading;
    std::thread([&] {
        loading = order->make();
        if (loading)
            loading->append(text);
    }).join();
    QVERIFY(loading);
    QVERIFY(area.showLoaded(std::move(*loading)));
}

}  // namespace

class TestTextAreaLarge : public QObject {
    Q_OBJECT
private slots:
    void everyDocumentShownIsMadeForLargeTexts_data();
    void everyDocumentShownIsMadeForLargeTexts();
};

void TestTextAreaLarge::everyDocumentShownIsMadeForLargeTexts_data() {
    QTest::addColumn<QString>("how");
    for (const char* how :
         {"a new area", "set", "set with display breaks", "set under a converting label", "relabelled", "appended",
          "appended after a key", "appended in pieces", "replaced in pieces", "loaded"})
        QTest::newRow(how) << QString::fromLatin1(how);
}

void TestTextAreaLarge::everyDocumentShownIsMadeForLargeTexts() {
    QFETCH(QString, how);
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    const int utf8 = rowNamed("UTF8");
    const QByteArray text = "<DT><A HREF=\"https://example.org/\">one</A>\n";
    if (how != "a new area")
        area.setBytes(text, utf8);
    if (how == "set with display breaks") {
        area.setBytes(flatLine(), utf8);
    } else if (how == "set under a converting label") {
        area.setBytes(text, rowNamed("ISOLatin1"));
    } else if (how == "relabelled") {
        area.setLabel(rowNamed("ISOLatin1"));
    } else if (how == "appended") {
        area.appendBytes(text);
    } else if (how == "appended after a key") {
        area.setFocus();
        QTest::keyClicks(&area, "z");
        area.appendBytes(text);
    } else if (how == "appended in pieces") {
        QVERIFY(area.appendInPieces([&](const editor::TextView::Room& room, const editor::TextView::Append& append) {
            room(text.size());
            append(text);
            return true;
        }));
    } else if (how == "replaced in pieces") {
        QVERIFY(area.replaceInPieces(
            [](const QByteArray& bytes, const editor::TextView::Room& room, const editor::TextView::Append& append) {
                room(bytes.size() * 2);
                append(bytes);
                append(bytes);
                return true;
            }));
        QCOMPARE(area.bytes(), text + text);
    } else if (how == "loaded") {
        showLoaded(area, text + text);
        QCOMPARE(area.bytes(), text + text);
    }
    const long options = send(area, QsciScintillaBase::SCI_GETDOCUMENTOPTIONS);
    QVERIFY2(options & QsciScintillaBase::SC_DOCUMENTOPTION_TEXT_LARGE, qPrintable(QString::number(options)));
    // Still one style for the whole text, and no style buffer as large as it.
    QVERIFY(options & QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE);
}

QTEST_MAIN(TestTextAreaLarge)
#include "tst_textarea_large.moc"
