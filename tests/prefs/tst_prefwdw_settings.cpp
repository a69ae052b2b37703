// The preferences window and the settings: what Open shows, what "Apply"
// stores, hands to the main window and writes, what "Default" puts back
// at once or only for a later "Apply", and the ways out that store nothing.

#include "gui_test_main.h"
#include "prefwdw_fixture.h"

#include "editor/textarea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <optional>

using namespace prefwdw_fixture;
using prefs_fixture::fileOf;
using prefs_fixture::kFirstRun1920;
using prefs_fixture::readFile;

namespace {

// The first-run file with some items replaced: {index, item}.
QByteArray firstRunWith(std::initializer_list<std::pair<int, QByteArray>> changes) {
    QList<QByteArray> items = kFirstRun1920;
    for (const auto& [index, item] : changes)
        items[index] = item;
    return fileOf(items);
}

constexpr int kLogItem = 0, kEncodingItem = 11, kMainTopItem = 12, kMaxSizeItem = 16;

// Fills the controls as a user would before leaving the window.
void edit(prefwdw* w) {
    w->CheckBox1->setChecked(true);
    w->ComboBox1->setCurrentIndex(1);
    w->TextField1->setText(QStringLiteral("777"));
    w->ComboBox2->setCurrentIndex(3);
}

}  // namespace

class TestPrefwdwSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openShowsSettings_data();
    void openShowsSettings();
    void applyMaxSize_data();
    void applyMaxSize();
    void applyChoices_data();
    void applyChoices();
    void applyHandsEncodingToMainWindow_data();
    void applyHandsEncodingToMainWindow();
    void applyWhenTheFileCannotBeWritten();
    void defaultThenCancel();
    void defaultThenApply();
    void waysOutStoreNothing_data();
    void waysOutStoreNothing();

private:
    std::unique_ptr<Session> m_session;
};

void TestPrefwdwSettings::init() { m_session = std::make_unique<Session>(); }

void TestPrefwdwSettings::cleanup() { m_session.reset(); }

void TestPrefwdwSettings::openShowsSettings_data() {
    QTest::addColumn<bool>("logging");
    QTest::addColumn<qint64>("renderer");
    QTest::addColumn<qint64>("maxSize");
    QTest::addColumn<qint64>("encoding");
    QTest::addColumn<qint64>("halfScreen");
    QTest::addColumn<int>("rendererRow");
    QTest::addColumn<QString>("maxSizeText");
    QTest::addColumn<int>("encodingRow");
    QTest::addColumn<QPoint>("leftTop");
    const QPoint at960(764, 215);
    QTest::addRow("first run") << false << qint64(0) << qint64(20000) << qint64(78) << qint64(960) << 0 << "20000" << 78
                               << at960;
    QTest::addRow("logging on, WebKit, ASCII")
        << true << qint64(1) << qint64(20000) << qint64(1) << qint64(960) << 1 << "20000" << 1 << at960;
    QTest::addRow("renderer 5 shows Native")
        << false << qint64(5) << qint64(20000) << qint64(78) << qint64(960) << 0 << "20000" << 78 << at960;
    QTest::addRow("a million, no separators")
        << false << qint64(0) << qint64(1000000) << qint64(78) << qint64(960) << 0 << "1000000" << 78 << at960;
    QTest::addRow("stored 0 shows 0") << false << qint64(0) << qint64(0) << qint64(78) << qint64(960) << 0 << "0" << 78
                                      << at960;
    QTest::addRow("encoding 0 shows SystemDefault")
        << false << qint64(0) << qint64(20000) << qint64(0) << qint64(960) << 0 << "20000" << 78 << at960;
    QTest::addRow("encoding 79 UCS4") << false << qint64(0) << qint64(20000) << qint64(79) << qint64(960) << 0
                                      << "20000" << 79 << at960;
    QTest::addRow("encoding 97 last row")
        << false << qint64(0) << qint64(20000) << qint64(97) << qint64(960) << 0 << "20000" << 97 << at960;
    QTest::addRow("encoding 98 shows SystemDefault")
        << false << qint64(0) << qint64(20000) << qint64(98) << qint64(960) << 0 << "20000" << 78 << at960;
    QTest::addRow("negative encoding shows SystemDefault")
        << false << qint64(0) << qint64(20000) << qint64(-3) << qint64(960) << 0 << "20000" << 78 << at960;
    QTest::addRow("narrow screen") << false << qint64(0) << qint64(20000) << qint64(78) << qint64(320) << 0 << "20000"
                                   << 78 << QPoint(124, 215);
}

// Open shows the settings and places the window; it stores nothing, so a
// number outside the encodings list stays stored.
void TestPrefwdwSettings::openShowsSettings() {
    QFETCH(bool, logging);
    QFETCH(qint64, renderer);
    QFETCH(qint64, maxSize);
    QFETCH(qint64, encoding);
    QFETCH(qint64, halfScreen);
    Module1::c_lg = logging;
    Module1::brwsmode = renderer;
    Module1::zlsz = maxSize;
    Module1::encode_numbr = encoding;
    Module1::sc_wdd = halfScreen;

    prefwdw* w = openPreferences();
    QTEST(w->ComboBox1->currentIndex(), "rendererRow");
    QTEST(w->TextField1->text(), "maxSizeText");
    QTEST(w->ComboBox2->currentIndex(), "encodingRow");
    QTEST(QPoint(w->Left(), w->Top()), "leftTop");
    QCOMPARE(w->CheckBox1->isChecked(), logging);
    QCOMPARE(Module1::brwsmode, renderer);
    QCOMPARE(Module1::zlsz, maxSize);
    QCOMPARE(Module1::encode_numbr, encoding);
    QCOMPARE(m_session->boxes->texts, QStringList());
}

void TestPrefwdwSettings::applyMaxSize_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("stored");
    QTest::addRow("300") << "300" << qint64(300);
    QTest::addRow("300.7 truncated") << "300.7" << qint64(300);
    QTest::addRow("1.9 truncated") << "1.9" << qint64(1);
    QTest::addRow("1") << "1" << qint64(1);
    QTest::addRow("leading blanks") << "  42" << qint64(42);
    QTest::addRow("plus sign") << "+7" << qint64(7);
    QTest::addRow("trailing letters") << "12abc" << qint64(12);
    QTest::addRow("comma is no decimal point") << "1,5" << qint64(1);
    QTest::addRow("exponent") << "1e18" << qint64(1000000000000000000);
    QTest::addRow("largest below 2^63") << "9223372036854774784" << qint64(9223372036854774784);
    QTest::addRow("0.9") << "0.9" << qint64(20000);
    QTest::addRow("0") << "0" << qint64(20000);
    QTest::addRow("-0.5") << "-0.5" << qint64(20000);
    QTest::addRow("-5") << "-5" << qint64(20000);
    QTest::addRow("empty") << "" << qint64(20000);
    QTest::addRow("abc") << "abc" << qint64(20000);
    QTest::addRow("nan") << "nan" << qint64(20000);
    QTest::addRow("inf") << "inf" << qint64(20000);
    QTest::addRow("hexadecimal") << "0x10" << qint64(20000);
    QTest::addRow("other digits") << QString::fromUtf8("\u0664\u0662") << qint64(20000);
    QTest::addRow("1e400") << "1e400" << qint64(20000);
    QTest::addRow("-1e400") << "-1e400" << qint64(20000);
    QTest::addRow("2^63 - 1 reads as 2^63") << "9223372036854775807" << qint64(20000);
    QTest::addRow("twenty nines") << QString(20, '9') << qint64(20000);
    QTest::addRow("40 digits") << "1234567890123456789012345678901234567890" << qint64(20000);
}

// The limit is the number the text starts with, truncated toward zero, when
// it is above 0 and fits 64 bits; anything else gives 20000. The file
// holds the new limit and every other item as it was.
void TestPrefwdwSettings::applyMaxSize() {
    QFETCH(QString, text);
    QFETCH(qint64, stored);
    QPointer<prefwdw> w = openPreferences();
    w->TextField1->setText(text);
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    QVERIFY(gone(w));
    QCOMPARE(Module1::zlsz, stored);
    QCOMPARE(readFile(), firstRunWith({{kMaxSizeItem, QByteArray::number(stored)}}));
    QCOMPARE(m_session->boxes->texts, QStringList());
}

void TestPrefwdwSettings::applyChoices_data() {
    QTest::addColumn<bool>("logTicked");
    QTest::addColumn<int>("rendererRow");
    QTest::addColumn<int>("encodingRow");
    QTest::addColumn<qint64>("renderer");
    QTest::addColumn<qint64>("encoding");
    QTest::addRow("log on, WebKit, ASCII") << true << 1 << 1 << qint64(1) << qint64(1);
    QTest::addRow("nothing changed") << false << 0 << 78 << qint64(0) << qint64(78);
    QTest::addRow("UCS4") << false << 0 << 79 << qint64(0) << qint64(79);
    QTest::addRow("last row") << true << 0 << 97 << qint64(0) << qint64(97);
    QTest::addRow("separator row stores SystemDefault") << false << 1 << 0 << qint64(1) << qint64(78);
    QTest::addRow("no rows chosen") << false << -1 << -1 << qint64(0) << qint64(78);
}

// "Apply" stores what the controls show and writes it; the renderer choice
// is kept for the run only.
void TestPrefwdwSettings::applyChoices() {
    QFETCH(bool, logTicked);
    QFETCH(int, rendererRow);
    QFETCH(int, encodingRow);
    QFETCH(qint64, renderer);
    QFETCH(qint64, encoding);
    QPointer<prefwdw> w = openPreferences();
    w->CheckBox1->setChecked(logTicked);
    w->ComboBox1->setCurrentIndex(rendererRow);
    w->ComboBox2->setCurrentIndex(encodingRow);
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    QVERIFY(gone(w));
    QCOMPARE(Module1::c_lg, logTicked);
    QCOMPARE(Module1::brwsmode, renderer);
    QCOMPARE(Module1::encode_numbr, encoding);
    QCOMPARE(readFile(),
             firstRunWith({{kLogItem, logTicked ? "1" : "0"}, {kEncodingItem, QByteArray::number(encoding)}}));
}

void TestPrefwdwSettings::applyHandsEncodingToMainWindow_data() {
    QTest::addColumn<bool>("mainOpen");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("logging");
    QTest::addColumn<int>("label");  // of the main text
    QTest::addColumn<QString>("status");
    QTest::addColumn<QByteArray>("log");
    const QByteArray busyEntry = "Err.  (Encode TEXT)  Another Task is running now.\r";
    QTest::addRow("main window closed") << false << QByteArray() << false << false << 0 << "" << QByteArray();
    QTest::addRow("empty text") << true << QByteArray() << false << false << 77
                                << "Status : (Encode TEXT) Changed. (77)" << QByteArray();
    QTest::addRow("text relabelled") << true << QByteArray("abc") << false << false << 77
                                     << "Status : (Encode TEXT) Completed. (77)" << QByteArray();
    QTest::addRow("task running, logging on") << true << QByteArray("abc") << true << true << 78
                                              << "Status : (Encode TEXT) another task is running now. " << busyEntry;
    QTest::addRow("task running, logging off")
        << true << QByteArray("abc") << true << false << 78 << "Status : (Encode TEXT) another task is running now. "
        << QByteArray();
}

// With the main window open, "Apply" chooses the stored row in its
// encodings box, whose own handler relabels the main text or, during a
// task, refuses and logs it ("Apply" stored logging first). The setting and
// the file hold the new row either way; a closed main window stays closed.
void TestPrefwdwSettings::applyHandsEncodingToMainWindow() {
    QFETCH(bool, mainOpen);
    QFETCH(QByteArray, text);
    QFETCH(bool, busy);
    QFETCH(bool, logging);
    Window1* main = mainOpen ? openMainWindow() : nullptr;
    if (main) {
        main->TextArea1->setBytes(text, 78);
        main->Label2->setText(QStringLiteral("Status : "));
    }
    const auto task = busy ? Module1::rrn.take() : std::nullopt;
    QPointer<prefwdw> w = openPreferences();
    w->CheckBox1->setChecked(logging);
    w->ComboBox2->setCurrentIndex(77);  // ShiftJIS
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    QVERIFY(gone(w));

    QCOMPARE(Module1::encode_numbr, 77);
    QCOMPARE(prefs_fixture::itemsOf(readFile()).value(kEncodingItem), QByteArray("77"));
    QFETCH(QByteArray, log);
    QCOMPARE(Module1::Log_hozE, log);
    QCOMPARE(Window1::existing(), main);
    if (main) {
        QCOMPARE(main->ComboBox2->currentIndex(), 77);
        QTEST(main->TextArea1->label(), "label");
        QCOMPARE(main->TextArea1->bytes(), text);
        QTEST(main->Label2->text(), "status");
        QCOMPARE(bool(Module1::rrn), busy);
    }
    QCOMPARE(m_session->boxes->texts, QStringList());
}

// A preferences file that cannot be written leaves the write's own box;
// the window closes and the settings hold for the rest of the run.
void TestPrefwdwSettings::applyWhenTheFileCannotBeWritten() {
    QVERIFY(QFile::remove(Module1::preferencesFile()));
    QVERIFY(QDir().mkpath(Module1::preferencesFile()));  // a folder where the file goes
    QPointer<prefwdw> w = openPreferences();
    w->CheckBox1->setChecked(true);
    w->TextField1->setText(QStringLiteral("5000"));
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    QVERIFY(gone(w));
    QCOMPARE(m_session->boxes->texts.size(), 1);
    QVERIFY2(m_session->boxes->texts.first().startsWith(QLatin1String("Err.")),
             qPrintable(m_session->boxes->texts.first()));
    QVERIFY(QFileInfo(Module1::preferencesFile()).isDir());
    QVERIFY(Module1::c_lg);
    QCOMPARE(Module1::zlsz, 5000);
    m_session->boxes->texts.clear();
}

// "Default" stores the main window's bounds, the font name, logging off and
// the native renderer at once and moves the open main window; the limit
// and the encoding it only shows, so "Cancel" drops them. Nothing is
// written.
void TestPrefwdwSettings::defaultThenCancel() {
    Window1* main = openMainWindow();
    main->setBounds(200, 300, 700, 600);
    Module1::c_lg = true;
    Module1::brwsmode = 1;
    Module1::zlsz = 5000;
    Module1::encode_numbr = 5;
    Module1::fn_defs = "Consolas";
    const auto task = Module1::rrn.take();  // a task runs: Default goes on all the same
    const QByteArray fileBefore = readFile();
    const int mainRowBefore = main->ComboBox2->currentIndex();

    QPointer<prefwdw> w = openPreferences();
    QTest::mouseClick(w->BevelButton1, Qt::LeftButton);
    QVERIFY(!gone(w));
    QCOMPARE((QList<qint64>{Module1::tpw1, Module1::lfw1, Module1::wdhw1, Module1::hgtw1}),
             (QList<qint64>{47, 37, 538, 576}));
    QCOMPARE((QList<int>{main->Top(), main->Left(), main->Width(), main->Height()}), (QList<int>{47, 37, 538, 576}));
    QCOMPARE(Module1::fn_defs, QByteArray("System"));
    QVERIFY(!Module1::c_lg);
    QCOMPARE(Module1::brwsmode, 0);
    QCOMPARE(Module1::zlsz, 5000);
    QCOMPARE(Module1::encode_numbr, 5);
    QCOMPARE(w->TextField1->text(), QStringLiteral("20000"));
    QVERIFY(!w->CheckBox1->isChecked());
    QCOMPARE(w->ComboBox1->currentIndex(), 0);
    QCOMPARE(w->ComboBox2->currentIndex(), 78);
    QCOMPARE(main->ComboBox2->currentIndex(), mainRowBefore);
    QCOMPARE(readFile(), fileBefore);

    QTest::mouseClick(w->PushButton2, Qt::LeftButton);
    QVERIFY(gone(w));
    QCOMPARE(Module1::zlsz, 5000);
    QCOMPARE(Module1::encode_numbr, 5);
    QCOMPARE(readFile(), fileBefore);

    prefwdw* again = openPreferences();
    QVERIFY(!again->CheckBox1->isChecked());
    QCOMPARE(again->ComboBox1->currentIndex(), 0);
    QCOMPARE(again->TextField1->text(), QStringLiteral("5000"));
    QCOMPARE(again->ComboBox2->currentIndex(), 5);
    QCOMPARE(m_session->boxes->texts, QStringList());
}

// "Default" then "Apply" stores and writes every default; a closed main
// window is neither opened nor built.
void TestPrefwdwSettings::defaultThenApply() {
    Module1::c_lg = true;
    Module1::zlsz = 5000;
    Module1::encode_numbr = 5;
    Module1::fn_defs = "Consolas";
    QPointer<prefwdw> w = openPreferences();
    QTest::mouseClick(w->BevelButton1, Qt::LeftButton);
    QCOMPARE(Window1::existing(), nullptr);
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    QVERIFY(gone(w));
    QCOMPARE(Module1::zlsz, 20000);
    QCOMPARE(Module1::encode_numbr, 78);
    QCOMPARE(readFile(), firstRunWith({{kMainTopItem, "47"}, {kMainTopItem + 1, "37"}}));
    QCOMPARE(Window1::existing(), nullptr);
}

void TestPrefwdwSettings::waysOutStoreNothing_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::addRow("Cancel") << false;
    QTest::addRow("close box") << true;
}

// "Cancel" and the close box store nothing and write nothing; the window is
// deleted, its list emptied as it closes, and the next request builds a new
// one from the settings.
void TestPrefwdwSettings::waysOutStoreNothing() {
    QFETCH(bool, closeBox);
    const QByteArray fileBefore = readFile();
    QPointer<prefwdw> w = openPreferences();
    edit(w);
    int rowsAtClose = -1;
    connect(w, &platform::Window::closed, this, [&] { rowsAtClose = w->ComboBox2->count(); });
    if (closeBox)
        QVERIFY(w->close());
    else
        QTest::mouseClick(w->PushButton2, Qt::LeftButton);
    QCOMPARE(rowsAtClose, 0);
    QVERIFY(gone(w));
    QVERIFY(!Module1::c_lg);
    QCOMPARE(Module1::brwsmode, 0);
    QCOMPARE(Module1::zlsz, 20000);
    QCOMPARE(Module1::encode_numbr, 78);
    QCOMPARE(readFile(), fileBefore);

    prefwdw* again = openPreferences();
    QVERIFY(!again->CheckBox1->isChecked());
    QCOMPARE(again->ComboBox1->currentIndex(), 0);
    QCOMPARE(again->TextField1->text(), QStringLiteral("20000"));
    QCOMPARE(again->ComboBox2->currentIndex(), 78);
    QCOMPARE(again->ComboBox2->count(), 98);
    QCOMPARE(m_session->boxes->texts, QStringList());
}

VELORIN_GUI_TEST_MAIN(TestPrefwdwSettings)
#include "tst_prefwdw_settings.moc"
