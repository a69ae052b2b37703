// A large text through the main window: File > "Open File..." and the
// "paste" button keep every byte of 50 MiB, and the byte count says so; a
// text without line ends is opened, edited and saved byte for byte.

#include "app/core/filetypes1.h"
#include "editor/textarea_testing.h"
#include "gui_test_main.h"
#include "mainwindow/document_dialogs.h"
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
QByteArray largeText(bool valid, qsizetype size = kSize, bool lineEnds = true) {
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
    text.reserve(size + 64);
    std::uint32_t seed = 20240601;
    while (text.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        const auto& piece = pieces[(seed >> 16) % std::size(pieces)];
        const bool lineEnd = piece.contains('\n') || piece.contains('\r');
        if ((!valid || piece != "\xFF\xC3") && (lineEnds || !lineEnd))
            text += piece;
    }
    return text;
}

// The labels each test runs under: UTF-8, read in place, and a converting row.
void addLabelRows() {
    QTest::addColumn<int>("row");
    QTest::newRow("system default (UTF-8)") << 78;
    QTest::newRow("WindowsLatin1") << 94;
}

}  // namespace

class TestLargeText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void openAndPasteKeepEveryByte_data();
    void openAndPasteKeepEveryByte();
    void textWithoutLineEndsSavesAsEdited_data();
    void textWithoutLineEndsSavesAsEdited();

private:
    Window1* w = nullptr;
    QTemporaryDir dir;
};

void TestLargeText::initTestCase() {
    FileTypes1::_Initialize();
    w = fixture::openMainWindow();
}

void TestLargeText::cleanupTestCase() { w->close(); }

void TestLargeText::openAndPasteKeepEveryByte_data() { addLabelRows(); }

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

void TestLargeText::textWithoutLineEndsSavesAsEdited_data() { addLabelRows(); }

// One line of 4 MiB (minified HTML, some tools' exports): the area shows it
// in display lines that are not in the text, and none of them reaches the
// saved file.
void TestLargeText::textWithoutLineEndsSavesAsEdited() {
    QFETCH(int, row);
    const QByteArray file = largeText(/*valid=*/false, qsizetype{4} << 20, /*lineEnds=*/false);
    {
        QFile out(dir.filePath("flat.html"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(file), file.size());
    }
    MsgBoxCapture boxes;
    fixture::prepare(w, {});
    w->TextArea1->setBytes({}, row);
    {
        const FileDialogAnswer dialogs(dir.filePath("flat.html"));
        QVERIFY(w->handleMenu("FileOpen", 0));
    }
    QVERIFY(w->TextArea1->bytes() == file);
    QVERIFY(viewOf(*w->TextArea1).lines() > 1000);  // shown in display lines

    // A letter and Return typed in the middle, a character deleted after them.
    editor::TextView& area = viewOf(*w->TextArea1);
    const long middle = scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, area.lines() / 2UL);
    const qint64 byteAt = area.byteOffset(middle);
    scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(middle));
    area.setFocus();
    QTest::keyClicks(&area, "x");
    QTest::keyClick(&area, Qt::Key_Return);
    QTest::keyClick(&area, Qt::Key_Delete);
    // Return writes the area's line end; Delete took the character that
    // was at the caret, one to four bytes.
    const long eolMode = scintillaOf(area).SendScintilla(QsciScintillaBase::SCI_GETEOLMODE);
    const QByteArray eol = eolMode == QsciScintillaBase::SC_EOL_CRLF ? "\r\n"
                           : eolMode == QsciScintillaBase::SC_EOL_CR ? "\r"
                                                                     : "\n";
    const qint64 deleted = file.size() + 1 + eol.size() - area.bytes().size();
    QVERIFY(deleted >= 1 && deleted <= 4);
    const QByteArray edited = file.left(byteAt) + "x" + eol + file.mid(byteAt + deleted);
    QVERIFY(area.bytes() == edited);
    QCOMPARE(w->TextField1->text(), QString::number(edited.size()));

    {
        const FileDialogAnswer dialogs(dir.filePath("flat-saved.html"));
        Module1::savehtmls(*w);
    }
    QFile saved(dir.filePath("flat-saved.html"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll() == edited);
    QVERIFY(boxes.texts.isEmpty());
}

VELORIN_GUI_TEST_MAIN(TestLargeText)
#include "tst_large_text.moc"
