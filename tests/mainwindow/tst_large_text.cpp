// A large text through the main window: File > "Open File..." and the
// "paste" button keep every byte of 50 MiB, and the byte count says so.

#include "app/core/filetypes1.h"
#include "gui_test_main.h"
#include "platform/file_dialog_answer.h"
#include "platform/msgbox_capture.h"
#include "window1_fixture.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdint>

namespace {

constexpr qsizetype kSize = qsizetype{50} << 20;

// Lines of ASCII, two- to four-byte characters and, unless `valid`, bytes
// that form no UTF-8 character, ending in CR, LF or CR LF: seeded, so every
// run sees the same bytes.
QByteArray largeText(bool valid) {
    static const QByteArray pieces[] = {
        "<DT><A HREF=\"https://example.org/\" ADD_DATE=\"1200000000\">",
        "caf\xC3\xA9 ",
        "\xE6\x97\xA5\xE6\x9C\xAC",
        "\xF0\x9F\x98\x80",
        "\r\n",
        "\n",
        "\r",
        "\xFF\xC3",
        "plain words ",
    };
    QByteArray text;
    text.reserve(kSize + 64);
    std::uint32_t seed = 20240601;
    while (text.size() < kSize) {
        seed = seed * 1664525u + 1013904223u;
        const auto& piece = pieces[(seed >> 16) % std::size(pieces)];
        if (!valid || piece != "\xFF\xC3")
            text += piece;
    }
    return text;
}

}  // namespace

class TestLargeText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void openAndPasteKeepEveryByte_data();
    void openAndPasteKeepEveryByte();

private:
    Window1* w = nullptr;
    QTemporaryDir dir;
};

void TestLargeText::initTestCase() {
    FileTypes1::_Initialize();
    w = fixture::openMainWindow();
}

void TestLargeText::cleanupTestCase() { w->close(); }

void TestLargeText::openAndPasteKeepEveryByte_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("system default (UTF-8)") << 78;
    QTest::newRow("WindowsLatin1") << 94;
}

void TestLargeText::openAndPasteKeepEveryByte() {
    QFETCH(int, row);
    const FileDialogAnswer dialogs(dir.filePath("large.html"));
    MsgBoxCapture boxes;
    const QByteArray file = largeText(/*valid=*/false);
    {
        QFile out(dir.filePath("large.html"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(file), file.size());
    }
    fixture::prepare(w, {});
    w->TextArea1->setBytes({}, row);

    QVERIFY(w->handleMenu("FileOpen", 0));
    QVERIFY(w->TextArea1->bytes() == file);  // not QCOMPARE: no 50 MiB message on failure
    QCOMPARE(w->TextField1->text(), QString::number(file.size()));

    // Pasted text is written in the label's encoding; for these rows and
    // these characters, Latin-1 aside, that is its UTF-8 or its Latin-1.
    const QString pasted = QString::fromUtf8(largeText(/*valid=*/true));
    QGuiApplication::clipboard()->setText(pasted);
    const QByteArray pastedBytes = row == 94 ? QByteArray() : pasted.toUtf8();
    w->BevelButton1->click();
    QGuiApplication::clipboard()->clear();
    const QByteArray after = w->TextArea1->bytes();
    QVERIFY(after.startsWith(file));
    if (!pastedBytes.isNull())
        QVERIFY(after.sliced(file.size()) == pastedBytes);
    QCOMPARE(w->TextField1->text(), QString::number(after.size()));
    QCOMPARE(w->Label2->text(), QString("Status : (Paste) Completed. "));
    QVERIFY(boxes.texts.isEmpty());
}

VELORIN_GUI_TEST_MAIN(TestLargeText)
#include "tst_large_text.moc"
