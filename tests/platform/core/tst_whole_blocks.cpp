// Large blocks taken through the program's operator new within a
// platform::WholeBlocks, and that operator new otherwise.

#include "platform/core/whole_blocks.h"
#include "platform/own_operator_new.h"

#include <QScopeGuard>
#include <QTest>

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Above glibc's largest threshold for mapping a block of its own, so that
// every block of this size is fresh from the kernel, none of its pages
// present before it is written.
constexpr std::size_t kBlock = std::size_t{64} << 20;

// The share of a block's pages present in memory.
double presentShare(const void* block, std::size_t size) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(block) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(block) + size;
    const std::size_t pages = (end - first + page - 1) / page;
    std::vector<unsigned char> present(pages);
    if (mincore(reinterpret_cast<void*>(first), end - first, present.data()) != 0)
        qFatal("mincore failed");
    std::size_t count = 0;
    for (const unsigned char p : present)
        count += p & 1;
    return double(count) / double(pages);
}

// A block taken by one of the forms of new (libstdc++'s others call the
// program's operator new), given back as the form asks.
struct Taken {
    QString form;
    void* block = nullptr;
    ~Taken() {
        if (form == "new[]")
            delete[] static_cast<char*>(block);
        else if (form == "nothrow new")
            ::operator delete(block, std::nothrow);
        else
            ::operator delete(block);
    }
};

std::unique_ptr<Taken> takeBlock(const QString& form) {
    auto taken = std::make_unique<Taken>(Taken{form});
    if (form == "new[]")
        taken->block = new char[kBlock];
    else if (form == "nothrow new")
        taken->block = ::operator new(kBlock, std::nothrow);
    else
        taken->block = ::operator new(kBlock);
    return taken;
}

// A new handler that finds no room to free.
thread_local int t_handled = 0;
void giveUp() {
    ++t_handled;
    std::set_new_handler(nullptr);
}

}  // namespace

class TestWholeBlocks : public QObject {
    Q_OBJECT
private slots:
    void init();
    void presentOnlyWithinOnThisThread_data();
    void presentOnlyWithinOnThisThread();
    void noRoomIsToldAsTheStandardAsks();
};

void TestWholeBlocks::init() {
    if (const char* why = whyNotOwnOperatorNew())
        QSKIP(why);
}

void TestWholeBlocks::presentOnlyWithinOnThisThread_data() {
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("present");
    for (const char* form : {"new", "new[]", "nothrow new"})
        QTest::addRow("within, %s", form) << "within" << form << true;
    QTest::newRow("within, after one within it ended") << "nested"
                                                       << "new[]" << true;
    QTest::newRow("without") << "without"
                             << "new[]" << false;
    QTest::newRow("after it ended") << "after"
                                    << "new[]" << false;
    QTest::newRow("on another thread meanwhile") << "other thread"
                                                 << "new[]" << false;
}

void TestWholeBlocks::presentOnlyWithinOnThisThread() {
    QFETCH(QString, when);
    QFETCH(QString, form);
    QFETCH(bool, present);
    std::unique_ptr<Taken> taken;
    if (when == "within") {
        const platform::WholeBlocks whole;
        taken = takeBlock(form);
    } else if (when == "nested") {
        const platform::WholeBlocks whole;
        { const platform::WholeBlocks inner; }
        taken = takeBlock(form);
    } else if (when == "without") {
        taken = takeBlock(form);
    } else if (when == "after") {
        { const platform::WholeBlocks whole; }
        taken = takeBlock(form);
    } else {
        const platform::WholeBlocks whole;
        std::thread([&] { taken = takeBlock(form); }).join();
    }
    const double share = presentShare(taken->block, kBlock);
    if (present)
        QCOMPARE(share, 1.0);
    else  // but what the allocator writes at its start (a huge page, where any page is one)
        QVERIFY2(share < 0.1, qPrintable(QString::number(share)));
}

// A block there is no room for throws std::bad_alloc once the new handler,
// called first, gives up; the nothrow form gives nullptr.
void TestWholeBlocks::noRoomIsToldAsTheStandardAsks() {
    constexpr std::size_t kNoRoom = std::numeric_limits<std::size_t>::max() / 2;
    const auto restore = qScopeGuard([before = std::get_new_handler()] { std::set_new_handler(before); });
    for (const bool within : {false, true}) {
        std::optional<platform::WholeBlocks> whole;
        if (within)
            whole.emplace();
        t_handled = 0;
        std::set_new_handler(giveUp);
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, (void)::operator new(kNoRoom));
        QCOMPARE(t_handled, 1);
        QCOMPARE(::operator new(kNoRoom, std::nothrow), nullptr);
    }
}

QTEST_GUILESS_MAIN(TestWholeBlocks)
#include "tst_whole_blocks.moc"
