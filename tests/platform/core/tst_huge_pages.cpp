#include "platform/core/huge_pages.h"
#include "platform/core/sanitized.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <string>

#include <dlfcn.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// The sanitizers' allocator reads no glibc tunable.
constexpr bool kGlibcAllocator = !VELORIN_SANITIZED;

using Tunables = std::optional<std::string>;
Q_DECLARE_METATYPE(Tunables)

class TestHugePages : public QObject {
    Q_OBJECT
private slots:
    void tunablesForTheRestart_data();
    void tunablesForTheRestart();
    void restartsOnceKeepingWhatItWasGiven_data();
    void restartsOnceKeepingWhatItWasGiven();
    void goesOnWhereARestartCannotTakeHold_data();
    void goesOnWhereARestartCannotTakeHold();
};

namespace {

constexpr const char* kOnRequest = "always [madvise] never\n";

// Whether this kernel gives huge pages on request, the only case a
// program restarts in.
bool hugePagesOnRequest() {
    QFile thp(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return thp.open(QIODevice::ReadOnly) && thp.readAll().contains("[madvise]");
}

// This process's environment with GLIBC_TUNABLES as given (null: unset).
QProcessEnvironment withTunables(const QByteArray& tunables) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GLIBC_TUNABLES"));
    if (!tunables.isNull())
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(tunables));
    return environment;
}

// Runs the probe (through `program`, where that is another) to its end:
// its process id and the lines it printed. The test fails where it did not
// end within 10 s or ended otherwise than with 0.
void runProbe(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment, qint64* pid,
              QList<QByteArray>* lines) {
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(program, arguments);
    QVERIFY(probe.waitForStarted());
    *pid = probe.processId();
    if (!probe.waitForFinished(10000)) {
        probe.kill();
        probe.waitForFinished();
        QFAIL("the probe did not end: restarting for ever?");
    }
    QCOMPARE(probe.exitCode(), 0);
    *lines = probe.readAllStandardOutput().trimmed().split('\n');
}

}  // namespace

void TestHugePages::tunablesForTheRestart_data() {
    QTest::addColumn<QByteArray>("tunables");  // null: unset
    QTest::addColumn<QByteArray>("thpEnabled");
    QTest::addColumn<Tunables>("expected");
    const Tunables none;
    QTest::addRow("unset") << QByteArray() << QByteArray(kOnRequest) << Tunables("glibc.malloc.hugetlb=1");
    QTest::addRow("empty") << QByteArray("") << QByteArray(kOnRequest) << Tunables("glibc.malloc.hugetlb=1");
    QTest::addRow("others kept") << QByteArray("glibc.malloc.arena_max=2:glibc.malloc.tcache_count=0")
                                 << QByteArray(kOnRequest)
                                 << Tunables(
                                        "glibc.malloc.arena_max=2:glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1");
    // Set already: by the restart itself (no second one), or by a user.
    QTest::addRow("restarted") << QByteArray("glibc.malloc.hugetlb=1") << QByteArray(kOnRequest) << none;
    QTest::addRow("turned off") << QByteArray("glibc.malloc.arena_max=2:glibc.malloc.hugetlb=0")
                                << QByteArray(kOnRequest) << none;
    QTest::addRow("set without a value") << QByteArray("glibc.malloc.hugetlb") << QByteArray(kOnRequest) << none;
    QTest::addRow("a name that only starts alike") << QByteArray("glibc.malloc.hugetlbx=1") << QByteArray(kOnRequest)
                                                   << Tunables("glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1");
    QTest::addRow("huge pages always") << QByteArray() << QByteArray("[always] madvise never\n") << none;
    QTest::addRow("huge pages never") << QByteArray() << QByteArray("always madvise [never]\n") << none;
    QTest::addRow("no such setting") << QByteArray() << QByteArray() << none;
}

void TestHugePages::tunablesForTheRestart() {
    QFETCH(QByteArray, tunables);
    QFETCH(QByteArray, thpEnabled);
    QFETCH(Tunables, expected);
    QCOMPARE(
        platform::tunablesForHugePages(tunables.isNull() ? nullptr : tunables.constData(), thpEnabled.toStdString()),
        expected);
}

void TestHugePages::restartsOnceKeepingWhatItWasGiven_data() {
    QTest::addColumn<QByteArray>("tunables");  // null: unset
    QTest::addColumn<QByteArray>("before");    // the restart's own note; null: unset
    QTest::addColumn<QByteArray>("seen");
    QTest::addColumn<bool>("advised");
    const QByteArray unset;
    QTest::addRow("unset") << unset << unset << QByteArray("(unset)") << true;
    QTest::addRow("others kept") << QByteArray("glibc.malloc.arena_max=2") << unset
                                 << QByteArray("glibc.malloc.arena_max=2") << true;
    QTest::addRow("turned off") << QByteArray("glibc.malloc.hugetlb=0") << unset << QByteArray("glibc.malloc.hugetlb=0")
                                << false;
    // As the restarted program finds it: the tunable read, the environment
    // given back as it was.
    QTest::addRow("restarted") << QByteArray("glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1")
                               << QByteArray("=glibc.malloc.arena_max=2") << QByteArray("glibc.malloc.arena_max=2")
                               << true;
    // Restarted, but the tunable did not come through: no second restart.
    QTest::addRow("restarted without the tunable") << unset << QByteArray("-") << QByteArray("(unset)") << false;
}

// The restarted program is the same process under the same name, with
// every argument and variable it was given and no file the start opened,
// its large blocks advised for huge pages, and what it starts gets the
// environment as it was.
void TestHugePages::restartsOnceKeepingWhatItWasGiven() {
    if (!hugePagesOnRequest())
        QSKIP("the kernel gives huge pages always or never here: nothing restarts");
    QFETCH(QByteArray, tunables);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, seen);
    QFETCH(bool, advised);

    QProcessEnvironment environment = withTunables(tunables);
    if (!before.isNull())
        environment.insert(QStringLiteral("VELORIN_TUNABLES_BEFORE_RESTART"), QString::fromLatin1(before));
    environment.insert(QStringLiteral("VELORIN_PROBE"), QStringLiteral("kept"));
    qint64 pid = 0;
    QList<QByteArray> lines;
    runProbe(QStringLiteral(HUGE_PAGES_PROBE), {QStringLiteral("two words"), QString(), QStringLiteral("--last")},
             environment, &pid, &lines);
    if (QTest::currentTestFailed())
        return;

    // The kernel keeps 15 bytes of a process's name.
    const QByteArray name = QFileInfo(QStringLiteral(HUGE_PAGES_PROBE)).fileName().toUtf8().left(15);
    const QList<QByteArray> expected{"pid " + QByteArray::number(pid),
                                     "name " + name,
                                     "arg [two words]",
                                     "arg []",
                                     "arg [--last]",
                                     "tunables " + seen,
                                     "note (unset)",
                                     "probe kept",
                                     advised && kGlibcAllocator ? "advised yes" : "advised no",
                                     "setting open no"};
    QCOMPARE(lines, expected);
}

void TestHugePages::goesOnWhereARestartCannotTakeHold_data() {
    QTest::addColumn<bool>("setUserId");
    // /proc/self/exe names the loader, not the program.
    QTest::addRow("started by the dynamic loader") << false;
    // Secure execution: glibc drops glibc.malloc.hugetlb from GLIBC_TUNABLES.
    QTest::addRow("set-user-ID") << true;
}

// The program starts, once, with its arguments, where a restart would not
// run it again or would not see the tunable.
void TestHugePages::goesOnWhereARestartCannotTakeHold() {
    if (!hugePagesOnRequest())
        QSKIP("the kernel gives huge pages always or never here: nothing restarts");
    QFETCH(bool, setUserId);
    QString program = QStringLiteral(HUGE_PAGES_PROBE);
    QStringList arguments{QStringLiteral("two words"), QStringLiteral("--last")};
    QTemporaryDir dir;
    if (!setUserId) {
        Dl_info loader{};
        if (::dladdr(reinterpret_cast<void*>(::getauxval(AT_BASE)), &loader) == 0 || !loader.dli_fname)
            QSKIP("no dynamic loader found");
        arguments.prepend(program);
        program = QString::fromLocal8Bit(loader.dli_fname);
    } else {
        struct statvfs fs {};
        if (::geteuid() != 0)
            QSKIP("only root makes a set-user-ID program of another user");
        if (!kGlibcAllocator)
            QSKIP("the leak check cannot look at a set-user-ID process");
        QVERIFY(dir.isValid());
        if (::statvfs(QFile::encodeName(dir.path()).constData(), &fs) != 0 || (fs.f_flag & ST_NOSUID))
            QSKIP("set-user-ID is ignored where the temporary files are");
        const QString copy = dir.filePath(QStringLiteral("probe"));
        QVERIFY(QFile::copy(program, copy));
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(::chown(QFile::encodeName(copy).constData(), 65534, gid_t(-1)) == 0);
        QVERIFY(::chmod(QFile::encodeName(copy).constData(), 04755) == 0);
        program = copy;
    }
    qint64 pid = 0;
    QList<QByteArray> lines;
    runProbe(program, arguments, withTunables({}), &pid, &lines);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(lines.mid(2, 4),
             (QList<QByteArray>{"arg [two words]", "arg [--last]", "tunables (unset)", "note (unset)"}));
}

QTEST_GUILESS_MAIN(TestHugePages)
#include "tst_huge_pages.moc"
