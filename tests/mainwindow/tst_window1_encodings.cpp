// The encodings combo box: its rows, the stored row on open, a choice on an
// empty and on a non-empty text, and a choice refused during a task.

#include "editor/textarea_testing.h"
#include "gui_test_main.h"
#include "window1_fixture.h"

#include "platform/controls/progresswheel.h"
#include "platform/msgbox_capture.h"
#include "platform/real_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

class TestWindow1Encodings : public QObject {
    Q_OBJECT
private slots:
    void rows();
    void openShowsStoredRow_data();
    void openShowsStoredRow();
    void choice_data();
    void choice();
    void markedUtf16ReadsAsShown();
};

void TestWindow1Encodings::rows() {
    Window1* w = fixture::openMainWindow();
    QComboBox* box = w->ComboBox2;
    QCOMPARE(box->count(), 98);
    QCOMPARE(box->itemText(0), QString("--- TEXT Encodings ---"));
    QCOMPARE(box->itemText(1), QString("ASCII"));
    QCOMPARE(box->itemText(77), QString("ShiftJIS"));
    QCOMPARE(box->itemText(78), QString("SystemDefault"));
    QCOMPARE(box->itemText(79), QString("UCS4"));
    QCOMPARE(box->itemText(86), QString("UTF8"));
    QCOMPARE(box->itemText(97), QString("WindowsVietnamese"));
    QStringList names;
    for (int row = 1; row < box->count(); ++row)
        names << box->itemText(row);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.toLatin1() < b.toLatin1(); });
    QCOMPARE(names, sorted);  // in ASCII order
}

void TestWindow1Encodings::openShowsStoredRow_data() {
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("row");
    QTest::newRow("0") << qint64(0) << 78;
    QTest::newRow("-1") << qint64(-1) << 78;
    QTest::newRow("98") << qint64(98) << 78;
    QTest::newRow("1") << qint64(1) << 1;
    QTest::newRow("82 UTF16LE") << qint64(82) << 82;
    QTest::newRow("97") << qint64(97) << 97;
}

// Opening fills the list and shows the stored row; it is no choice, so
// nothing is stored and the status line keeps the window's start text. The
// empty main text reads as the list shows: what is typed or opened before
// any choice is read in the stored encoding.
void TestWindow1Encodings::openShowsStoredRow() {
    QFETCH(qint64, stored);
    QFETCH(int, row);
    if (Window1* open = Window1::existing()) {
        QVERIFY(open->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Module1::encode_numbr = stored;
    Window1* w = Window1::instance();
    QCOMPARE(w->ComboBox2->currentIndex(), row);
    QCOMPARE(w->TextArea1->label(), row);
    QCOMPARE(Module1::encode_numbr, stored);
    QCOMPARE(w->Label2->text(), QString("Status : "));
    QVERIFY(w->close());
    QCOMPARE(w->ComboBox2->count(), 0);  // emptied on close, without a Change
    QCOMPARE(Module1::encode_numbr, stored);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWindow1Encodings::choice_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("logging");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("label");     // of the main text afterwards (UTF8, 86, before)
    QTest::addColumn<int>("boxShows");  // row afterwards
    QTest::addColumn<QString>("status");
    QTest::addColumn<QByteArray>("log");

    const QByteArray sjis = "\x83\x65\x83\x58\x83\x67";  // "テスト" in Shift-JIS
    QTest::newRow("empty text, UTF8") << QByteArray() << false << false << 86 << qint64(86) << 86 << 86
                                      << "Status : (Encode TEXT) Changed. (86)" << QByteArray();
    QTest::newRow("relabel ShiftJIS") << sjis << false << false << 77 << qint64(77) << 77 << 77
                                      << "Status : (Encode TEXT) Completed. (77)" << QByteArray();
    QTest::newRow("heading is the default") << sjis << false << false << 0 << qint64(78) << 78 << 0
                                            << "Status : (Encode TEXT) Completed. (78)" << QByteArray();
    QTest::newRow("UCS4") << sjis << false << false << 79 << qint64(79) << 79 << 79
                          << "Status : (Encode TEXT) Completed. (79)" << QByteArray();
    QTest::newRow("refused while busy") << sjis << true << true << 77 << qint64(94) << 86 << 94
                                        << "Status : (Encode TEXT) another task is running now. "
                                        << QByteArray("Err.  (Encode TEXT)  Another Task is running now.\r");
    QTest::newRow("refused while busy, logging off")
        << sjis << true << false << 1 << qint64(94) << 86 << 94
        << "Status : (Encode TEXT) another task is running now. " << QByteArray();
    // A command under way may be filling the empty text in its label.
    QTest::newRow("empty text, refused while busy")
        << QByteArray() << true << true << 77 << qint64(94) << 86 << 94
        << "Status : (Encode TEXT) another task is running now. "
        << QByteArray("Err.  (Encode TEXT)  Another Task is running now.\r");
}

void TestWindow1Encodings::choice() {
    QFETCH(QByteArray, text);
    QFETCH(bool, busy);
    QFETCH(bool, logging);
    QFETCH(int, chosen);
    QFETCH(qint64, stored);
    QFETCH(int, label);
    QFETCH(int, boxShows);
    QFETCH(QString, status);
    QFETCH(QByteArray, log);

    Window1* w = fixture::openMainWindow();
    {
        const QSignalBlocker quiet(w->ComboBox2);
        w->ComboBox2->setCurrentIndex(94);
    }
    Module1::encode_numbr = 94;
    fixture::prepare(w, text, busy);
    Module1::c_lg = logging;
    Module1::newc = true;
    Module1::zlsz = 20000;
    Module1::log_kaig = "\r";
    Module1::Log_hozE.clear();
    MsgBoxCapture boxes;

    w->ComboBox2->setCurrentIndex(chosen);

    QCOMPARE(Module1::encode_numbr, stored);
    QCOMPARE(w->TextArea1->bytes(), text);  // relabelling keeps every byte
    QCOMPARE(w->TextArea1->label(), label);
    QCOMPARE(w->ComboBox2->currentIndex(), boxShows);
    QCOMPARE(w->Label2->text(), status);
    QCOMPARE(Module1::Log_hozE, log);
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(bool(Module1::rrn), busy);
    QVERIFY(w->ProgressWheel1->isHidden());
    if (label == 77)
        QCOMPARE(viewOf(*w->TextArea1).text(), QString::fromUtf8("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"));
}

// A UTF-16 text with its little-endian mark, chosen as "UTF16": typed at
// its start and end, chosen again, and replaced at its line starts, it
// reads as the area shows it, little-endian throughout. The keys come from
// the X server where there is one (tst_window1_encodings_x11), else as
// Qt's events.
void TestWindow1Encodings::markedUtf16ReadsAsShown() {
    const auto littleEndian = [](const QString& characters) {
        return "\xFF\xFE" + text::encode(characters, rowNamed("UTF16LE"));
    };
    const auto shownText = [](Window1* w) {
        QsciScintillaBase& area = scintillaOf(*w->TextArea1);
        const auto length = qsizetype(area.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        const auto* shown =
            reinterpret_cast<const char*>(area.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        return text::fromUtf8(QByteArrayView(shown, length));
    };
    Window1* w = fixture::openMainWindow();
    fixture::prepare(w, littleEndian(QStringLiteral(u"Hello w\u00F6rld\n")));
    w->ComboBox2->setCurrentIndex(80);
    QCOMPARE(w->TextArea1->label(), 80);

    QWidget& area = viewOf(*w->TextArea1);
    if (noRealInput().isEmpty()) {
        w->activateWindow();
        const QPoint inside = area.mapToGlobal(area.rect().center());
        QVERIFY(xdotool(QStringList{"mousemove", "--sync"} + xdotoolPoint(inside) + QStringList{"click", "1"}));
        QVERIFY(xdotool({"key", "ctrl+Home", "type", "X"}));
        QVERIFY(xdotool({"key", "ctrl+End", "type", "Y"}));
    } else {
        QTest::keyClick(&area, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&area, 'X');
        QTest::keyClick(&area, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&area, 'Y');
    }
    QByteArray expected = littleEndian(QStringLiteral(u"XHello w\u00F6rld\nY"));
    QTRY_COMPARE(w->TextArea1->bytes(), expected);
    QCOMPARE(QChar(0xFEFF) + shownText(w), text::decode(expected, 80));  // the mark not shown

    w->ComboBox2->setCurrentIndex(82);
    w->ComboBox2->setCurrentIndex(80);
    QCOMPARE(w->TextArea1->bytes(), expected);
    QCOMPARE(shownText(w), QStringLiteral(u"XHello w\u00F6rld\nY"));

    w->TextField2->setText(QStringLiteral("^"));
    w->TextField3->setText(QStringLiteral("#"));
    w->CheckBox1->setChecked(true);
    w->BevelButton2->click();
    expected = littleEndian(QStringLiteral(u"#XHello w\u00F6rld\n#Y"));
    QCOMPARE(w->TextArea1->bytes(), expected);
    QCOMPARE(QChar(0xFEFF) + shownText(w), text::decode(expected, 80));  // the mark not shown
}

VELORIN_GUI_TEST_MAIN(TestWindow1Encodings)
#include "tst_window1_encodings.moc"
