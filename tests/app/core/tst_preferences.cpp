/*
 * Checks how Module1 loads and saves its settings file: the first-run values, the rules for each
 * stored item, and what happens when the file or its folder cannot be read or written. The
 * settings live in Module1's global variables, so a typical test prepares a file, calls load_pref,
 * and then either reads the variables or calls save_pref and compares the bytes written. Errors
 * are reported through message boxes, which MsgBoxCapture collects; their exact texts and number
 * are part of what is checked. Before each test and each data row, init clears the globals and
 * supplies a fresh configuration folder.
 */
#include "app/core/errorlog.h"
#include "app/core/module1.h"
#include "app/core/preferences.h"
#include "app/prefs_fixture.h"
#include "not_a_file.h"
#include "platform/msgbox_capture.h"
#include "unprivileged_user.h"
#include "write_failures.h"

#include <QDir>
#include <QTest>

using namespace prefs_fixture;

class TestPreferences : public QObject {
    Q_OBJECT
private slots:
    void init();

    void firstRunWritesDefaults();
    void savingTwiceGivesSameBytes();
    void loadRules_data();
    void loadRules();
    void unreadFileEndGetsFirstRunValues_data();
    void unreadFileEndGetsFirstRunValues();
    void unreadableFileGetsFirstRunValues();
    void settingsThatAreNoFile_data();
    void settingsThatAreNoFile();
    void readOnlyFileIsKept();
    void folderThatCannotBeMade_data();
    void folderThatCannotBeMade();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();

private:
    // The configuration folder of the running test. Assigning a new one in init destroys the last
    // QTemporaryDir, which removes its folder from the disk.
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestPreferences::init() {
    clearModule1();
    // Set after the clearing and before any load: the expected first-run values belong to this
    // width. A test that clears Module1 again has to set it again, as folderThatCannotBeMade does.
    Module1::sc_wdd = 960;
    Module1::log_kaig = "\r";
    m_config = freshConfigFolder();
}

void TestPreferences::firstRunWritesDefaults() {
    MsgBoxCapture boxes;
    Module1::load_pref();
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(Module1::preferencesFile(), m_config->path() + QStringLiteral("/VelorinPrefs/Velorin_Preferences.txt"));

    // Each item is one length byte and then that many bytes of text, with no separator: 01 30 is
    // "0", 03 31 38 30 is "180", and 06 begins "System". Numbers are stored as decimal text too.
    // The 17 items have 51 bytes of text, and with their 17 length bytes make 68.
    const QByteArray expected = QByteArray::fromHex(
        "01 30 03 31 38 30 03 36 37 30 03 35 34 31 03 32 37 30 03 31 32 30 03 36 36 30"
        "03 36 30 30 03 36 30 30 06 53 79 73 74 65 6d 01 33 02 37 38 03 31 33 30 03 36"
        "39 30 03 35 33 38 03 35 37 36 05 32 30 30 30 30");
    QCOMPARE(readFile().size(), 68);
    QCOMPARE(readFile(), expected);

    using namespace Module1;
    QCOMPARE(c_lg, false);
    QCOMPARE((QList<Integer>{tplo1, lflo1, wdlo1, hglo1, tpBRW1, lfBRW1, wdBRW1, hgBRW1}),
             (QList<Integer>{180, 670, 541, 270, 120, 660, 600, 600}));
    QCOMPARE(fn_defs, QByteArray("System"));
    QCOMPARE((QList<Integer>{fn_dfsz, encode_numbr, tpw1, lfw1, wdhw1, hgtw1, zlsz}),
             (QList<Integer>{3, 78, 130, 690, 538, 576, 20000}));
}

void TestPreferences::savingTwiceGivesSameBytes() {
    Module1::load_pref();
    const QByteArray first = readFile();
    // This save writes what the first run left in memory; the one after the second load writes
    // what was read back from the file. Equal bytes both times show that reading and writing agree
    // on every item.
    Module1::save_pref();
    QCOMPARE(readFile(), first);
    Module1::load_pref();
    Module1::save_pref();
    QCOMPARE(readFile(), first);
}

// One item of an otherwise first-run file is changed; after the load, a save
// shows what the item became.
void TestPreferences::loadRules_data() {
    // The item's place in the file counted from 1, so loadRules subtracts 1 to index the list.
    QTest::addColumn<int>("item");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("loaded");

    // The number is cut to a whole one before it is compared: 1.5 becomes 1 and turns logging on.
    // Whatever does not give exactly 1, such as 2, -1 or a word, turns it off.
    QTest::addRow("logging 1") << 1 << QByteArray("1") << QByteArray("1");
    QTest::addRow("logging 1.5") << 1 << QByteArray("1.5") << QByteArray("1");
    QTest::addRow("logging 0") << 1 << QByteArray("0") << QByteArray("0");
    QTest::addRow("logging 2") << 1 << QByteArray("2") << QByteArray("0");
    QTest::addRow("logging -1") << 1 << QByteArray("-1") << QByteArray("0");
    QTest::addRow("logging empty") << 1 << QByteArray("") << QByteArray("0");
    QTest::addRow("logging True") << 1 << QByteArray("True") << QByteArray("0");

    // Sizes below a window's minimum are raised to it, with a pair of rows on each side of the
    // border. The empty main height counts as 0 and so becomes 450.
    QTest::addRow("log width below minimum") << 4 << QByteArray("300") << QByteArray("370");
    QTest::addRow("log width at minimum") << 4 << QByteArray("370") << QByteArray("370");
    QTest::addRow("log height below minimum") << 5 << QByteArray("100") << QByteArray("150");
    QTest::addRow("log height at minimum") << 5 << QByteArray("150") << QByteArray("150");
    QTest::addRow("viewer width below minimum") << 8 << QByteArray("514") << QByteArray("515");
    QTest::addRow("viewer width at minimum") << 8 << QByteArray("515") << QByteArray("515");
    QTest::addRow("viewer height below minimum") << 9 << QByteArray("179") << QByteArray("180");
    QTest::addRow("viewer height at minimum") << 9 << QByteArray("180") << QByteArray("180");
    QTest::addRow("main width below minimum") << 15 << QByteArray("537") << QByteArray("538");
    QTest::addRow("main width at minimum") << 15 << QByteArray("538") << QByteArray("538");
    QTest::addRow("main height below minimum") << 16 << QByteArray("449") << QByteArray("450");
    QTest::addRow("main height at minimum") << 16 << QByteArray("450") << QByteArray("450");
    QTest::addRow("main height empty") << 16 << QByteArray("") << QByteArray("450");

    // Positions have no lower bound, so a window may lie left of the main screen or at 0.
    // Fractions are dropped, numbers too large for 64 bits stop at the nearest end of the range,
    // and text that is no number gives 0.
    QTest::addRow("negative left") << 3 << QByteArray("-1200") << QByteArray("-1200");
    QTest::addRow("zero top") << 13 << QByteArray("0") << QByteArray("0");
    QTest::addRow("fractional top") << 2 << QByteArray("180.7") << QByteArray("180");
    QTest::addRow("huge top saturates") << 6 << QByteArray("99999999999999999999") << QByteArray("9223372036854775807");
    QTest::addRow("huge negative left saturates") << 7 << QByteArray("-1e400") << QByteArray("-9223372036854775808");
    QTest::addRow("non-numeric left") << 14 << QByteArray("left") << QByteArray("0");

    QTest::addRow("font name") << 10 << QByteArray("Consolas") << QByteArray("Consolas");
    QTest::addRow("empty font name") << 10 << QByteArray("") << QByteArray("");
    // These two go through load and save as they are; nothing here limits them to the choices that
    // exist.
    QTest::addRow("size choice unchecked") << 11 << QByteArray("40") << QByteArray("40");
    QTest::addRow("encoding row unchecked") << 12 << QByteArray("500") << QByteArray("500");

    // A limit that is not above 0 after conversion is replaced by the first-run 20000, while 1 is
    // accepted however small it is.
    QTest::addRow("log limit 0") << 17 << QByteArray("0") << QByteArray("20000");
    QTest::addRow("log limit -5") << 17 << QByteArray("-5") << QByteArray("20000");
    QTest::addRow("log limit abc") << 17 << QByteArray("abc") << QByteArray("20000");
    QTest::addRow("log limit empty") << 17 << QByteArray("") << QByteArray("20000");
    QTest::addRow("log limit fractional") << 17 << QByteArray("20000.9") << QByteArray("20000");
    QTest::addRow("log limit 1") << 17 << QByteArray("1") << QByteArray("1");
    QTest::addRow("log limit huge") << 17 << QByteArray("1e30") << QByteArray("9223372036854775807");
}

void TestPreferences::loadRules() {
    QFETCH(int, item);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, loaded);

    QList<QByteArray> items = kFirstRun1920;
    items[item - 1] = stored;
    QVERIFY(writeFile(fileOf(items)));

    MsgBoxCapture boxes;
    Module1::load_pref();
    QVERIFY(boxes.texts.isEmpty());
    Module1::save_pref();
    // The whole list is compared, so a rule that also touched a neighbouring item would fail here.
    items[item - 1] = loaded;
    QCOMPARE(itemsOf(readFile()), items);
}

// A file that ends early: the items it gave are loaded, every other item
// gets its first-run value, and the load says so.
void TestPreferences::unreadFileEndGetsFirstRunValues_data() {
    QTest::addColumn<int>("cut");       // bytes kept of the file
    QTest::addColumn<int>("complete");  // items wholly inside them
    // Every item differs from its first-run value and no size is below its minimum, so the saved
    // file shows for each item whether it came from the file or from the defaults. The test must
    // use the same list, since the cuts are computed from these lengths.
    const QList<QByteArray> items = {"1",        "11", "12", "400", "200", "21",  "22",  "520", "190",
                                     "Consolas", "5",  "12", "31",  "32",  "600", "500", "7000"};
    int end = 0;
    QList<int> ends;
    // Adds the length byte and the text, giving the offset just past each item: 2 after "1", 5
    // after "11", and 63 at the end of the file.
    for (const QByteArray& item : items)
        ends.append(end += 1 + item.size());

    // An empty file is not a first run: a missing file is filled with defaults silently, but this
    // one brings up the box.
    QTest::addRow("empty file") << 0 << 0;
    QTest::addRow("length byte only") << 1 << 0;
    QTest::addRow("after the first item") << ends[0] << 1;
    // The name ends at byte 39, so 36 bytes keep its length byte and "Conso". The partial name is
    // dropped and the font falls back to "System".
    QTest::addRow("inside the font name") << ends[9] - 3 << 9;
    QTest::addRow("length of the last item only") << ends[15] + 1 << 16;
    QTest::addRow("one byte short") << ends[16] - 1 << 16;
}

void TestPreferences::unreadFileEndGetsFirstRunValues() {
    QFETCH(int, cut);
    QFETCH(int, complete);
    const QList<QByteArray> items = {"1",        "11", "12", "400", "200", "21",  "22",  "520", "190",
                                     "Consolas", "5",  "12", "31",  "32",  "600", "500", "7000"};
    QVERIFY(writeFile(fileOf(items).left(cut)));

    MsgBoxCapture boxes;
    Module1::load_pref();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Err. (loadprefs).")});
    Module1::save_pref();
    const QList<QByteArray> expected = items.mid(0, complete) + kFirstRun1920.mid(complete);
    QCOMPARE(itemsOf(readFile()), expected);
}

void TestPreferences::unreadableFileGetsFirstRunValues() {
    QVERIFY(QDir().mkpath(Module1::preferencesFile()));  // a folder in the file's place
    MsgBoxCapture boxes;
    Module1::load_pref();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Err. (loadprefs).")});
    QCOMPARE(Module1::wdhw1, 538);
    QCOMPARE(Module1::zlsz, 20000);
    QCOMPARE(Module1::fn_defs, QByteArray("System"));
}

// Something that is no file in the file's place (a FIFO, which would keep
// the start waiting for a writer for ever, a socket, a folder, a device
// behind a link) cannot be read: the load says so at once and runs on the
// first-run values. A later save (Apply, the end of the run) cannot write
// there either and says so too; the thing stays as it was throughout.
void TestPreferences::settingsThatAreNoFile_data() {
    using namespace not_a_file;
    addRows({kFifo, kSocket, kFolder, kEmptyDevice, kEndlessDevice});
}

void TestPreferences::settingsThatAreNoFile() {
    QFETCH(QString, kind);
    const QString path = Module1::preferencesFile();
    const not_a_file::InPlaceOf thing(kind, path);
    // A non-empty reason means the object could not be put in place, so the rest would prove
    // nothing.
    QVERIFY2(thing.why().isEmpty(), qPrintable(thing.why()));

    MsgBoxCapture boxes;
    QVERIFY2(!thing.waitsForWriter(Module1::load_pref), "the load waited for a writer");
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Err. (loadprefs).")});
    using namespace Module1;
    QCOMPARE((QList<Integer>{tplo1, lflo1, wdlo1, hglo1, tpw1, lfw1, wdhw1, hgtw1, zlsz}),
             (QList<Integer>{180, 670, 541, 270, 130, 690, 538, 576, 20000}));
    QCOMPARE(fn_defs, QByteArray("System"));
    QVERIFY(thing.untouched());

    boxes.texts.clear();
    Module1::save_pref();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Err. (saveprefs).")});
    QVERIFY(thing.untouched());
    // System makes QDir list FIFOs, sockets and devices as well. The single entry shows that the
    // failed save left no temporary file behind.
    QCOMPARE(
        QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("Velorin_Preferences.txt")});
}

// A file the user has made read-only is not replaced by a save: the save
// says so and the file keeps its bytes.
void TestPreferences::readOnlyFileIsKept() {
    // The first run creates the file that is then made read-only.
    Module1::load_pref();
    const QString path = Module1::preferencesFile();
    const QByteArray before = readFile();
    // Root may write to a file whatever its mode, so the save has to run as a user whom the
    // permissions bind.
    unprivileged::User user({m_config->path(), QFileInfo(path).path(), path});
    UNPRIVILEGED_REQUIRE(user);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Differs from the loaded 130, so a save that did get through would change the bytes.
    Module1::tpw1 = 5;

    MsgBoxCapture boxes;
    Module1::save_pref();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Err. (saveprefs).")});
    QCOMPARE(readFile(), before);
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Velorin_Preferences.txt")});
}

void TestPreferences::folderThatCannotBeMade_data() {
    QTest::addColumn<bool>("logging");
    QTest::addColumn<QByteArray>("logged");
    QTest::addRow("logging off") << false << QByteArray();
    QTest::addRow("logging on") << true << QByteArray("Err. Preferences Folder not found (savepref).\r");
}

void TestPreferences::folderThatCannotBeMade() {
    QFETCH(bool, logging);
    QFETCH(QByteArray, logged);
    // A plain file where the configuration folder should be.
    QFile blocker(m_config->filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // No folder can be made below a plain file, so creating the preferences folder fails for any
    // user, root included.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker.fileName()));
    Module1::newc = true;
    // With a limit of 0 the log would be emptied as soon as the entry is added, and the row with
    // logging on would find nothing.
    Module1::zlsz = 20000;

    MsgBoxCapture boxes;
    Module1::c_lg = logging;
    Module1::save_pref();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Err. Preferences Folder not found (save).")});
    QCOMPARE(Module1::Log_hozE, logged);

    // On a first run the load then finds no file either, and runs on the
    // first-run values.
    boxes.texts.clear();
    clearModule1();
    Module1::sc_wdd = 960;
    Module1::load_pref();
    // Two failures in order: the load finds no file and tries to write the defaults, which fails
    // for want of the folder, and then the reading fails as well.
    QCOMPARE(boxes.texts, (QStringList{QStringLiteral("Err. Preferences Folder not found (save)."),
                                       QStringLiteral("Err. (loadprefs).")}));
    QCOMPARE(Module1::lfw1, 690);
    QCOMPARE(Module1::hgtw1, 576);
}

// A save that cannot write every byte shows its box and leaves the old file
// byte for byte, with no new file beside it: an item too long for the file,
// a full disk (through the writer's system calls, or a real full tmpfs), a
// failing sync.
void TestPreferences::failedWriteKeepsOldFile_data() {
    QTest::addColumn<bool>("tooLong");
    QTest::addColumn<bool>("tmpfs");
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<int>("error");
    using write_failures::Step;
    QTest::newRow("item too long") << true << false << int(Step::None) << 0LL << 0;
    // Here room is the number of bytes that still get written before the error. The file to be
    // saved has 66 bytes, so 20 stops it partway through.
    QTest::newRow("disk full at once") << false << false << int(Step::Write) << 0LL << ENOSPC;
    QTest::newRow("disk full after 20 bytes") << false << false << int(Step::Write) << 20LL << ENOSPC;
    QTest::newRow("sync fails") << false << false << int(Step::Sync) << 0LL << EIO;
    QTest::newRow("full tmpfs") << false << true << int(Step::None) << 0LL << 0;
}

void TestPreferences::failedWriteKeepsOldFile() {
    QFETCH(bool, tooLong);
    QFETCH(bool, tmpfs);
    QFETCH(int, step);
    QFETCH(qint64, room);
    QFETCH(int, error);
    write_failures::SmallTmpfs disk;
    if (tmpfs) {
        WRITE_FAILURES_REQUIRE_MOUNTED(disk);
        // Set before the load, so that the old file is created on the small disk while it still
        // has space; fill comes after that.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.filePath(QStringLiteral("config"))));
    }
    Module1::load_pref();
    const QByteArray before = readFile();
    QCOMPARE(before.size(), 68);
    if (tmpfs)
        disk.fill();
    Module1::tpw1 = 5;
    Module1::c_lg = true;  // the log receives nothing for a failed write
    Module1::newc = true;
    // One more than a length byte can hold, as 255 is its largest value.
    if (tooLong)
        Module1::fn_defs = QByteArray(256, 'F');

    MsgBoxCapture boxes;
    {
        // Lives only in this block, so the injected failure is over before the file is read back
        // and compared.
        write_failures::Failing failing({write_failures::Step(step), room, error});
        Module1::save_pref();
    }
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Err. (saveprefs).")});
    QCOMPARE(readFile(), before);
    QCOMPARE(QDir(QFileInfo(Module1::preferencesFile()).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Velorin_Preferences.txt")});
    // Logging is on and newc sends entries to Log_hozE, so an entry for the failed write would be
    // seen here.
    QCOMPARE(Module1::Log_hozE, QByteArray());
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
