// The large blocks the program fills itself ask for transparent huge pages
// before they are written: the mapping that holds one carries the kernel's
// "hg" flag. A fresh block nobody asked for shows that the flag is the
// program's doing, not the C library's.

#include "base/huge_pages.h"
#include "base/parallel.h"

#include <QFile>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Above glibc's largest threshold for mapping a block of its own.
constexpr qsizetype kLarge = qsizetype(64) << 20;

// Whether the mapping holding `address` is advised for huge pages.
bool advised(const void* address) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        qFatal("no /proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        bool fromOk = false;
        bool toOk = false;
        if (dash > 0 && space > dash) {
            const auto from = std::uintptr_t(line.left(dash).toULongLong(&fromOk, 16));
            const auto to = std::uintptr_t(line.mid(dash + 1, space - dash - 1).toULongLong(&toOk, 16));
            if (fromOk && toOk) {
                inside = from <= at && at < to;
                continue;
            }
        }
        if (inside && line.startsWith("VmFlags:"))
            return line.contains(" hg");
    }
    return false;
}

}  // namespace

class TestHugePages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void largeBlocksAsk_data();
    void largeBlocksAsk();
};

void TestHugePages::initTestCase() {
    if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        QSKIP("no transparent huge pages here");
}

void TestHugePages::largeBlocksAsk_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<bool>("asked");
    QTest::newRow("a copy") << "copy" << true;
    QTest::newRow("a block advised") << "advised" << true;
    QTest::newRow("a fresh block nobody advised") << "fresh" << false;
}

void TestHugePages::largeBlocksAsk() {
    QFETCH(QString, block);
    QFETCH(bool, asked);
    if (block == "copy") {
        const QByteArray bytes(kLarge, 'a');
        const QByteArray copy = base::copyOf(bytes);
        QCOMPARE(copy, bytes);
        QCOMPARE(advised(copy.constData()), asked);
    } else {
        const std::unique_ptr<char, decltype(&std::free)> fresh(static_cast<char*>(std::malloc(kLarge)), &std::free);
        QVERIFY(fresh);
        if (block == "advised")
            base::adviseHugePages(fresh.get(), std::size_t(kLarge));
        QCOMPARE(advised(fresh.get()), asked);
    }
}

QTEST_GUILESS_MAIN(TestHugePages)
#include "tst_huge_pages.moc"
