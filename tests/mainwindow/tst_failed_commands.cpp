// The main window's whole-text commands failing partway for want of memory
// lose nothing: the main text's bytes, its label, the encodings box's row,
// the stored choice and the byte count are what they were, and the
// command's box says it failed.

#include "editor/failing_steps.h"
#include "editor/textarea_testing.h"
#include "gui_test_main.h"
#include "platform/address_space_limit.h"
#include "platform/drop_events.h"
#include "platform/file_dialog_answer.h"
#include "platform/msgbox_capture.h"
#include "text/date_rewrite.h"
#include "text/thread1.h"
#include "window1_fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include <limits>
#include <optional>

namespace {

// Lines of bookmarks of about `mib` MiB: from 66 on, each large block the
// program takes for them is beyond what a thread's heap holds in reserve.
QByteArray bookmarks(const QByteArray& title, qsizetype mib) {
    const QByteArray line = "<DT><A HREF=\"https://example.org/\" ADD_DATE=\"1200000000\">" + title + "</A>\n";
    return line.repeated((mib << 20) / line.size());
}

// The rewrite's scan: its text rewritten, the address space limited by
// `g_more` as it hands the text back, for the hand-back.
QByteArray g_rewritten;
std::optional<rlim_t> g_more;
std::optional<AddressSpaceLimit> g_limit;
std::optional<text::DateRewrite> rewriteThenLimit(QByteArray text, const text::EncodingRow&, text::DateField,
                                                  std::stop_token, std::mt19937_64&) {
    text.clear();  // its copy goes before the limit counts what is held
    if (g_more)
        g_limit.emplace(*g_more);
    return text::DateRewrite{g_rewritten, 1};
}
// Parts are refused: the text comes whole.
std::optional<std::int64_t> noParts(QByteArrayView, text::DateField, std::stop_token, std::mt19937_64&,
                                    const text::DatePartTaker&, qsizetype) {
    return std::nullopt;
}

qint64 shownLength(Window1& w) { return send(scintillaOf(*w.TextArea1), QsciScintillaBase::SCI_GETLENGTH); }

}  // namespace

class TestFailedCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void failedCommandLosesNothing_data();
    void failedCommandLosesNothing();

private:
    Window1* w = nullptr;
    QTemporaryDir dir;
};

void TestFailedCommands::initTestCase() {
    QVERIFY(dir.isValid());
    w = fixture::openMainWindow();
}

void TestFailedCommands::cleanupTestCase() { w->close(); }

void TestFailedCommands::failedCommandLosesNothing_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("label");  // of the text and the box's row before
    QTest::addColumn<QString>("to");     // a relabelling's row
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("steps");  // where it failed, at least, and "done"
    const QStringList replace{"Err. repedtTAG (modl1).", "Err. repcmd (mod1)."};
    const QStringList relabel{"Err. main window (encodetext_popupchange)."};
    const QStringList rewrite{"Err. (RewriteTIMER)."};
    // Where the old shown text stays beside the new one until the swap, a
    // failure can only refuse; where it goes first (a relabelling, a text
    // shown apart from its bytes), a failure after it went shows the bytes
    // again, or keeps them unshown where that fails too.
    const QStringList beside{"refused", "done"};
    const QStringList afterShownWent{"refused", "shown again", "kept unshown", "done"};
    // clang-format off
    QTest::newRow("open") << "open" << "UTF8" << "" << QStringList{"Err. opnhtml (modl1)."} << beside;
    QTest::newRow("paste button") << "paste" << "UTF8" << "" << QStringList{"Err. (w1paste_btn)."} << beside;
    QTest::newRow("Delete All Tags") << "delete tags" << "SystemDefault" << ""
                                     << QStringList{"Err. repedtTAG (modl1).", "Err. mainwindow (delete_tags)."} << beside;
    QTest::newRow("Replace") << "replace" << "SystemDefault" << "" << replace << beside;
    QTest::newRow("Replace, Latin-1") << "replace" << "ISOLatin1" << "" << replace << afterShownWent;
    QTest::newRow("relabelled to UCS4") << "relabel" << "SystemDefault" << "UCS4" << relabel << beside;
    QTest::newRow("relabelled to UTF-16") << "relabel" << "UTF8" << "UTF16LE" << relabel << afterShownWent;
    QTest::newRow("rewrite's hand-back") << "rewrite" << "UTF8" << "" << rewrite << beside;
    QTest::newRow("rewrite's hand-back, Latin-1") << "rewrite" << "ISOLatin1" << "" << rewrite << afterShownWent;
    QTest::newRow("drop") << "drop" << "UTF8" << "" << QStringList{"Err. main window (drop)."} << beside;
    QTest::newRow("Clear") << "clear" << "UTF8" << "" << QStringList{"Err. (w1clear_btn)."} << beside;
    // clang-format on
}

// Each command made to fail before the old shown text goes (its new text's
// making fails before it begins), with the address space limited over a
// range (wherever that makes it fail), after the old shown text went, and
// while the bytes are shown again (that making fails too: they are kept
// while nothing is shown, and shown again at the next key); and done,
// without a limit.
void TestFailedCommands::failedCommandLosesNothing() {
    QFETCH(QString, command);
    QFETCH(QString, label);
    QFETCH(QString, to);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, steps);
    if (const char* why = AddressSpaceLimit::whyNot())
        QSKIP(why);
    const int row = rowNamed(label.toLatin1());
    const QByteArray first = bookmarks("caf\xC3\xA9", 66);
    const QByteArray added = bookmarks("more", 8);
    // A text that replaces the main text (dropped, rewritten) of short
    // lines, whose index outgrows the room a text is allowed: it can fail
    // after the old text's going made room for it.
    const QByteArray shortLines = QByteArray("<HR>\n").repeated((qsizetype(70) << 20) / 5);
    const QString file = dir.filePath(command == "drop" ? "dropped.html" : "opened.html");
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        const QByteArray bytes = command == "drop" ? shortLines : added;
        QCOMPARE(out.write(bytes), bytes.size());
    }
    g_rewritten = shortLines;
    const auto restore = qScopeGuard([scan = Thread1::scan.load(), inParts = Thread1::scanInParts.load()] {
        Thread1::scan = scan;
        Thread1::scanInParts = inParts;
        g_more.reset();
        g_limit.reset();
        g_rewritten.clear();
        QGuiApplication::clipboard()->clear();
    });
    Thread1::scan = rewriteThenLimit;
    Thread1::scanInParts = noParts;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(added));
    w->TextField2->setText(QStringLiteral("ADD_DATE=\"(\\d+)\""));
    w->TextField3->setText(QStringLiteral("ADD_DATE=\"${1}0\""));
    w->CheckBox1->setChecked(true);
    const FileDialogAnswer dialogs(file);

    // The text, its label and the box's row, as a user leaves them: the row
    // chosen while the text was empty, then the text read in.
    const auto setUp = [&] {
        fixture::resetTaskState();
        fixture::prepare(w, {});
        w->ComboBox2->setCurrentIndex(0);
        w->ComboBox2->setCurrentIndex(row);
        w->TextArea1->setBytes(first, row);
    };
    setUp();
    QCOMPARE(Module1::encode_numbr, row);
    MsgBoxCapture capture;
    QStringList seen;  // how each attempt ended, in turn
    // A rewrite of bytes shown as themselves makes one text before its
    // hand-back: the document its worker fills as it goes, which the
    // hand-back does without where the text comes whole. Its makings are
    // counted from the hand-back's.
    const int before = command == "rewrite" && label == "UTF8" ? 1 : 0;
    bool failAfterShownWent = false;
    const auto attempt = [&](std::optional<qint64> more, int failFrom) {
        capture.texts.clear();
        int made = 0;
        {
            const FailingMakings failing(failFrom == std::numeric_limits<int>::max() ? failFrom : failFrom + before);
            std::optional<FailingAfterShownWent> failingAfterWent;
            if (failAfterShownWent)
                failingAfterWent.emplace();
            std::optional<AddressSpaceLimit> limited;
            if (more && command != "rewrite")
                limited.emplace(static_cast<rlim_t>(*more));
            if (command == "open") {
                QVERIFY(w->handleMenu("FileOpen", 0));
            } else if (command == "paste") {
                w->BevelButton1->click();
            } else if (command == "delete tags") {
                w->BevelButton4->click();
            } else if (command == "replace") {
                w->BevelButton2->click();
            } else if (command == "relabel") {
                w->ComboBox2->setCurrentIndex(rowNamed(to.toLatin1()));
            } else if (command == "drop") {
                auto* data = new QMimeData;
                data->setUrls({QUrl::fromLocalFile(file)});
                sendDrop(viewOf(*w->TextArea1).viewport(), data, QPoint(10, 10));
                delete data;
            } else if (command == "clear") {
                w->BevelButton9->click();
            } else {
                if (more)
                    g_more = static_cast<rlim_t>(*more);
                w->PushButton4->click();
                QTRY_VERIFY_WITH_TIMEOUT(!Module1::rrn, 30'000);
                g_limit.reset();
                g_more.reset();
            }
            made = FailingMakings::made() - before;
        }
        if (capture.texts.isEmpty()) {
            seen << "done";
            if (command == "relabel") {
                QCOMPARE(w->TextArea1->label(), rowNamed(to.toLatin1()));
                QCOMPARE(w->ComboBox2->currentIndex(), rowNamed(to.toLatin1()));
                QCOMPARE(Module1::encode_numbr, rowNamed(to.toLatin1()));
            } else {
                QVERIFY(w->TextArea1->bytes() != first);
            }
            QCOMPARE(w->TextField1->text(), QString::number(w->TextArea1->byteLength()));
            setUp();
            return;
        }
        // Nothing lost: what is saved, counted and read is the text as it
        // was, and the choice of encoding with it.
        for (const QString& text : capture.texts)
            QVERIFY2(boxes.contains(text), qPrintable(text));
        QVERIFY(w->TextArea1->bytes() == first);
        QCOMPARE(w->TextArea1->label(), row);
        QCOMPARE(w->ComboBox2->currentIndex(), row);
        QCOMPARE(Module1::encode_numbr, row);
        QCOMPARE(w->TextField1->text(), QString::number(first.size()));
        QVERIFY(!Module1::rrn);
        if (command == "rewrite")  // a failure, not the user's cancel
            QCOMPARE(w->Label2->text(), QString("Status : Rewrite ADD_DATE Completed (0) err."));
        QString step = made >= 2 ? "shown again" : "refused";
        if (shownLength(*w) == 0) {
            // The next key, which is not taken, shows them again, and says so.
            step = "kept unshown";
            capture.texts.clear();
            QTest::keyClick(&viewOf(*w->TextArea1), Qt::Key_Z);
            QTRY_COMPARE(capture.texts, QStringList{"Err. (TextArea1_TextChange)."});
            QVERIFY(w->TextArea1->bytes() == first);
            QCOMPARE(w->TextField1->text(), QString::number(first.size()));
        }
        QVERIFY(shownLength(*w) > 0);
        seen << step;
    };
    // Out of room for real, wherever it strikes: nothing is lost. Which step
    // fails where depends on how much the process holds beside the text
    // (the C library's heaps for its threads among it), so these show no
    // step in particular.
    const qint64 eighth = first.size() / 8;
    attemptEachStep({4 * eighth, 5 * eighth, 6 * eighth, 7 * eighth, 8 * eighth, 9 * eighth, 10 * eighth, 12 * eighth},
                    seen, attempt);
    // Where the old shown text goes first, a failure after it went shows the
    // bytes again, or keeps them unshown where showing them fails too.
    if (steps.contains("shown again") && !QTest::currentTestFailed()) {
        failAfterShownWent = true;
        attempt(std::nullopt, std::numeric_limits<int>::max());
        QCOMPARE(seen.constLast(), QString("shown again"));
        attempt(std::nullopt, 2);
        QCOMPARE(seen.constLast(), QString("kept unshown"));
    }
    for (const QString& step : steps)
        QVERIFY2(seen.contains(step), qPrintable(step + " not seen: " + seen.join(", ")));
}

VELORIN_GUI_TEST_MAIN(TestFailedCommands)
#include "tst_failed_commands.moc"
