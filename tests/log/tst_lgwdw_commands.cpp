// The commands on the shown page: choosing the page, Copy, Clear,
// File > "Save as..." and Edit > "Select All", driven through the page
// list, the buttons and the menu bar.

#include "app/app.h"
#include "editor/textarea_testing.h"
#include "gui_test_main.h"
#include "log_window_fixture.h"
#include "platform/controls/listbox.h"
#include "platform/filedialogs.h"
#include "platform/msgbox_capture.h"
#include "platform/window_checks.h"
#include "unprivileged_user.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/resource.h>
#include <csignal>
#include <optional>

using namespace log_fixture;

namespace {

// Log entries as the program writes them: CR-terminated, one carrying a
// file name with non-ASCII letters.
const QByteArray kEntries(
    "Err.  (opendoc/w1textdrop) Unknown file types.(dossier caf\xC3\xA9)\r"
    "Err.  (opendoc/w1textdrop) Unknown file types.(\xE6\x97\xA5\xE6\x9C\xAC)\r"
    "Err.  (Encode TEXT)  Another Task is running now.\r");

void clickRow(platform::ListBox* list, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
}

// Files larger than limit bytes cannot be written while it lives, not even
// by root: a disk that fills up mid-write.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit lowered = m_previous;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_previous); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
};

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

}  // namespace

class TestLgwdwCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void choosePage_data();
    void choosePage();
    void clearedSelectionKeepsPage();
    void copy_data();
    void copy();
    void clear_data();
    void clear();
    void saveAs_data();
    void saveAs();
    void saveFailsKeepsExistingFile_data();
    void saveFailsKeepsExistingFile();
    void selectAll_data();
    void selectAll();

private:
    void openWith(int shown, const QByteArray& network, const QByteArray& system);

    App m_app;
    lgwdw* m_window = nullptr;
    std::unique_ptr<MsgBoxCapture> m_boxes;
};

void TestLgwdwCommands::init() {
    startState();
    m_boxes = std::make_unique<MsgBoxCapture>();
}

void TestLgwdwCommands::cleanup() {
    closeLog();
    QTRY_VERIFY(!lgwdw::existing());
    m_boxes.reset();
    platform::setFileDialogs({});
}

void TestLgwdwCommands::openWith(int shown, const QByteArray& network, const QByteArray& system) {
    Module1::fcs_lg = shown;
    Module1::Log_hozN = network;
    Module1::Log_hozE = system;
    m_window = openLog();
    QVERIFY(m_window);
}

void TestLgwdwCommands::choosePage_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("heading");
    QTest::newRow("System") << 0 << 1 << " System";
    QTest::newRow("Network") << 1 << 0 << " Network-Connect";
    QTest::newRow("the page already shown") << 1 << 1 << " System";
}

// Choosing a row shows its page, hides the other and names it in the
// heading; the page's text is the same, only shown or hidden.
void TestLgwdwCommands::choosePage() {
    QFETCH(int, from);
    QFETCH(int, row);
    QFETCH(QString, heading);
    openWith(from, "network\r", kEntries);
    clickRow(m_window->ListBox1, row);
    QCOMPARE(Module1::fcs_lg, row);
    QVERIFY(m_window->EditField1(row)->isVisible());
    QVERIFY(!m_window->EditField1(1 - row)->isVisible());
    QCOMPARE(m_window->TextField2->text(), heading);
    QCOMPARE(m_window->page(0).text(), QByteArray("network\r"));
    QCOMPARE(m_window->page(1).text(), kEntries);
}

// A selection the user clears (Ctrl+click) leaves the page, the heading and
// the shown page's index alone; the commands still act on that page.
void TestLgwdwCommands::clearedSelectionKeepsPage() {
    openWith(1, {}, kEntries);
    clickRow(m_window->ListBox1, 1, Qt::ControlModifier);
    QCOMPARE(m_window->ListBox1->listIndex(), -1);
    QCOMPARE(Module1::fcs_lg, 1);
    QVERIFY(m_window->EditField1(1)->isVisible());
    QCOMPARE(m_window->TextField2->text(), QStringLiteral(" System"));
    QTest::mouseClick(m_window->BevelButton1, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), kEntries);
}

void TestLgwdwCommands::copy_data() {
    QTest::addColumn<int>("shown");
    QTest::addColumn<QByteArray>("network");
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<bool>("copies");
    QTest::newRow("System page") << 1 << QByteArray("other\r") << kEntries << true;
    QTest::newRow("Network page") << 0 << kEntries << QByteArray("other\r") << true;
    QTest::newRow("one entry") << 1 << QByteArray() << QByteArray("only\r") << true;
    QTest::newRow("CR LF terminators") << 1 << QByteArray() << QByteArray("a\r\n\xC3\xA9\r\n") << true;
    QTest::newRow("empty Network page") << 0 << QByteArray() << kEntries << false;
}

// The shown page's bytes reach the clipboard exactly; an empty page leaves
// the clipboard and the status line alone.
void TestLgwdwCommands::copy() {
    QFETCH(int, shown);
    QFETCH(QByteArray, network);
    QFETCH(QByteArray, system);
    QFETCH(bool, copies);
    openWith(shown, network, system);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    for (int time = 0; time < 2; ++time) {
        QTest::mouseClick(m_window->BevelButton1, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), copies ? (shown ? system : network) : "before");
        QCOMPARE(m_window->TextField1->text(), copies ? "Status : (Copy) Completed. " : "Status :");
    }
    QVERIFY(m_boxes->texts.isEmpty());
}

void TestLgwdwCommands::clear_data() {
    QTest::addColumn<int>("shown");
    QTest::addColumn<QByteArray>("network");
    QTest::addColumn<QByteArray>("system");
    QTest::newRow("System page") << 1 << QByteArray("network\r") << kEntries;
    QTest::newRow("Network page") << 0 << QByteArray("network\r") << kEntries;
    QTest::newRow("empty Network page") << 0 << QByteArray() << kEntries;
}

// Clear empties the shown page alone, the caret at its start, and both
// stores, also those that held text while the window was open.
void TestLgwdwCommands::clear() {
    QFETCH(int, shown);
    QFETCH(QByteArray, network);
    QFETCH(QByteArray, system);
    openWith(shown, network, system);
    const QByteArray shownText = shown ? system : network;
    Module1::Log_hozE = "left in the store\r";
    Module1::Log_hozN = "left in the store\r";

    QTest::mouseClick(m_window->BevelButton2, Qt::LeftButton);
    QVERIFY(m_window->page(shown).isEmpty());
    QVERIFY(m_window->EditField1(shown)->bytes().isEmpty());
    QCOMPARE(caretOf(m_window->EditField1(shown)), 0);
    QCOMPARE(m_window->page(1 - shown).text(), shown ? network : system);
    QCOMPARE(m_window->TextField1->text(), shownText.isEmpty() ? "Status :" : "Status : (Clear) Completed. ");
    QVERIFY(Module1::Log_hozE.isEmpty());
    QVERIFY(Module1::Log_hozN.isEmpty());

    // A second Clear finds the page empty: no new report, the stores emptied
    // again.
    m_window->TextField1->setText(QStringLiteral("Status :"));
    Module1::Log_hozE = "again\r";
    QTest::mouseClick(m_window->BevelButton2, Qt::LeftButton);
    QCOMPARE(m_window->TextField1->text(), QStringLiteral("Status :"));
    QVERIFY(Module1::Log_hozE.isEmpty());

    // The window hands the cleared page back empty, the other as it was.
    m_window->close();
    QCOMPARE(shown ? Module1::Log_hozE : Module1::Log_hozN, QByteArray());
    QCOMPARE(shown ? Module1::Log_hozN : Module1::Log_hozE, shown ? network : system);
    QVERIFY(m_boxes->texts.isEmpty());
}

void TestLgwdwCommands::saveAs_data() {
    QTest::addColumn<int>("shown");
    QTest::addColumn<QByteArray>("pageText");
    QTest::addColumn<QString>("answer");  // the dialog's: "" cancels, else a name in the folder
    QTest::addColumn<QString>("prefix");  // of the proposed name; "" = no dialog
    QTest::addColumn<QString>("status");
    QTest::newRow("System page") << 1 << kEntries << "saved.log"
                                 << "Velorin_error_"
                                 << "Status : (Save File) Completed. saved.log";
    QTest::newRow("Network page") << 0 << QByteArray("net \xC3\xA9\r") << "net.log"
                                  << "Velorin_net_"
                                  << "Status : (Save File) Completed. net.log";
    QTest::newRow("over an existing file") << 1 << kEntries << "existing.log"
                                           << "Velorin_error_"
                                           << "Status : (Save File) Completed. existing.log";
    QTest::newRow("cancelled") << 1 << kEntries << ""
                               << "Velorin_error_"
                               << "Status : (Save File) Error404. ";
    QTest::newRow("empty page") << 0 << QByteArray() << "never.log"
                                << ""
                                << "Status :";
}

// The file holds the page's bytes exactly; the dialog proposes the page's
// prefix, the time stamp and ".log". Cancelling writes nothing; an empty
// page opens no dialog.
void TestLgwdwCommands::saveAs() {
    QFETCH(int, shown);
    QFETCH(QByteArray, pageText);
    QFETCH(QString, answer);
    QFETCH(QString, prefix);
    QFETCH(QString, status);
    QTemporaryDir folder;
    QFile existing(folder.filePath(QStringLiteral("existing.log")));
    QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("an older and longer log\r\r\r") > 0);
    existing.close();
    QString proposed;
    platform::setFileDialogs({.open = {}, .save = [&](QWidget*, const QString& proposedPath, const QString&) {
                                  proposed = proposedPath;
                                  return answer.isEmpty() ? QString() : folder.filePath(answer);
                              }});
    openWith(shown, shown ? QByteArray() : pageText, shown ? pageText : QByteArray());

    QVERIFY(!m_window->handleMenu(QStringLiteral("FileSave"), 0));
    QCOMPARE(m_window->TextField1->text(), status);
    QVERIFY(m_boxes->texts.isEmpty());
    const QString name = QFileInfo(proposed).fileName();
    if (prefix.isEmpty()) {
        QVERIFY(proposed.isEmpty());
    } else {
        QVERIFY2(name.startsWith(prefix) && name.endsWith(QLatin1String(".log")), qPrintable(name));
        QVERIFY2(!name.contains(u':'), qPrintable(name));
    }
    if (!answer.isEmpty() && !prefix.isEmpty())
        QCOMPARE(contentsOf(folder.filePath(answer)), pageText);
    else
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"existing.log"});
}

// A write that fails (the disk fills up, or the file is one the user may
// not write) leaves an existing file as it was, says so, and reports no
// success.
void TestLgwdwCommands::saveFailsKeepsExistingFile_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("disk fills up") << false;
    QTest::newRow("read-only file") << true;
}

void TestLgwdwCommands::saveFailsKeepsExistingFile() {
    QFETCH(bool, readOnly);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("kept.log"));
    QFile existing(target);
    QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("old\r") == 4);
    existing.close();
    std::optional<unprivileged::User> user;
    if (readOnly) {
        user.emplace(QStringList{folder.path(), target});
        UNPRIVILEGED_REQUIRE(*user);
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    platform::setFileDialogs({.open = {}, .save = [&](QWidget*, const QString&, const QString&) { return target; }});
    openWith(1, {}, kEntries);
    bool handled = true;
    {
        std::optional<FileSizeLimit> limit;
        if (!readOnly)
            limit.emplace(8);
        handled = m_window->handleMenu(QStringLiteral("FileSave"), 0);
    }
    QVERIFY(!handled);
    QCOMPARE(m_boxes->texts, QStringList{"Err. wLog (svlog)."});
    QCOMPARE(contentsOf(target), QByteArray("old\r"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"kept.log"});
    QCOMPARE(m_window->TextField1->text(), QStringLiteral("Status :"));
}

void TestLgwdwCommands::selectAll_data() {
    QTest::addColumn<int>("shown");
    QTest::addColumn<QByteArray>("pageText");
    QTest::newRow("ASCII entries") << 1 << QByteArray("one\rtwo\r");
    QTest::newRow("multi-byte characters") << 1 << kEntries;
    QTest::newRow("Network page") << 0 << QByteArray("caf\xC3\xA9\r");
    QTest::newRow("empty page") << 0 << QByteArray();
}

// Edit > "Select All" gives the shown page the focus and selects all of it,
// to its last byte.
void TestLgwdwCommands::selectAll() {
    QFETCH(int, shown);
    QFETCH(QByteArray, pageText);
    openWith(shown, shown ? QByteArray("other\r") : pageText, shown ? pageText : QByteArray("other\r"));
    m_window->ListBox1->setFocus();
    menuItem("EditSelectAll")->trigger();
    editor::TextArea* page = m_window->EditField1(shown);
    QTRY_COMPARE(focusedControl(), page);
    QCOMPARE(selectionStartOf(page), 0);
    QCOMPARE(selectionEndOf(page), viewOf(*page).length());
    QCOMPARE(viewOf(*page).selectedText().toUtf8(), pageText);
    QVERIFY(!m_window->handleMenu(QStringLiteral("EditSelectAll"), 0));
    QVERIFY(m_boxes->texts.isEmpty());
}

VELORIN_GUI_TEST_MAIN(TestLgwdwCommands)

#include "tst_lgwdw_commands.moc"
