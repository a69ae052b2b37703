#include "platform/core/huge_pages.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <optional>
#include <string>

// The sanitizers' allocator reads no glibc tunable.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kGlibcAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kGlibcAllocator = false;
#else
constexpr bool kGlibcAllocator = true;
#endif
#else
constexpr bool kGlibcAllocator = true;
#endif

using Tunables = std::optional<std::string>;
Q_DECLARE_METATYPE(Tunables)

class TestHugePages : public QObject {
    Q_OBJECT
private slots:
    void tunablesForTheRestart_data();
    void tunablesForTheRestart();
    void restartsOnceKeepingWhatItWasGiven_data();
    void restartsOnceKeepingWhatItWasGiven();
};

namespace {

constexpr const char* kOnRequest = "always [madvise] never\n";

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
    QTest::addColumn<QByteArray>("seen");
    QTest::addColumn<bool>("advised");
    QTest::addRow("unset") << QByteArray() << QByteArray("glibc.malloc.hugetlb=1") << true;
    QTest::addRow("others kept") << QByteArray("glibc.malloc.arena_max=2")
                                 << QByteArray("glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1") << true;
    QTest::addRow("turned off") << QByteArray("glibc.malloc.hugetlb=0") << QByteArray("glibc.malloc.hugetlb=0")
                                << false;
}

// The restarted program is the same process under the same name, with
// every argument and variable it was given and no file the start opened,
// and its large blocks advised for huge pages.
void TestHugePages::restartsOnceKeepingWhatItWasGiven() {
    QFile thp(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!thp.open(QIODevice::ReadOnly) || !thp.readAll().contains("[madvise]"))
        QSKIP("the kernel gives huge pages always or never here: nothing restarts");
    QFETCH(QByteArray, tunables);
    QFETCH(QByteArray, seen);
    QFETCH(bool, advised);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GLIBC_TUNABLES"));
    if (!tunables.isNull())
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(tunables));
    environment.insert(QStringLiteral("VELORIN_PROBE"), QStringLiteral("kept"));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(HUGE_PAGES_PROBE), {QStringLiteral("two words"), QString(), QStringLiteral("--last")});
    QVERIFY(probe.waitForStarted());
    const qint64 pid = probe.processId();
    QVERIFY2(probe.waitForFinished(10000), "the probe did not end: restarting for ever?");
    QCOMPARE(probe.exitCode(), 0);

    // The kernel keeps 15 bytes of a process's name.
    const QByteArray name = QFileInfo(QStringLiteral(HUGE_PAGES_PROBE)).fileName().toUtf8().left(15);
    const QList<QByteArray> expected{"pid " + QByteArray::number(pid),
                                     "name " + name,
                                     "arg [two words]",
                                     "arg []",
                                     "arg [--last]",
                                     "tunables " + seen,
                                     "probe kept",
                                     advised && kGlibcAllocator ? "advised yes" : "advised no",
                                     "setting open no"};
    QCOMPARE(probe.readAllStandardOutput().trimmed().split('\n'), expected);
}

QTEST_GUILESS_MAIN(TestHugePages)
#include "tst_huge_pages.moc"
