// The busy flag: one command at a time holds it, and only the command that
// took it lets it go.

#include "platform/core/busy_flag.h"

#include <QTest>

#include <optional>
#include <utility>

using platform::BusyFlag;

class TestBusyFlag : public QObject {
    Q_OBJECT
private slots:
    void oneHolderAtATime();
    void aMovedHoldReleasesOnce();
    void assigningOverAHoldReleasesIt();
};

// A second take is refused while the first holds; a command that went on
// without looking at the refusal cannot end the first one's turn.
void TestBusyFlag::oneHolderAtATime() {
    BusyFlag flag;
    QVERIFY(!flag);
    std::optional first = flag.take();
    QVERIFY(first);
    QVERIFY(flag);
    {
        const std::optional forgotToCheck = flag.take();
        QVERIFY(!forgotToCheck);
        QVERIFY(flag);
    }
    QVERIFY(flag);  // still the first one's
    first.reset();
    QVERIFY(!flag);
    QVERIFY(flag.take());  // free again, and let go at once
    QVERIFY(!flag);
}

// A hold handed on (into a window's member, say) is released by its new
// owner, once: the hold it came from clears nothing when it goes, not even
// after another command has taken the flag since.
void TestBusyFlag::aMovedHoldReleasesOnce() {
    BusyFlag flag;
    std::optional from = flag.take();
    std::optional to = std::move(*from);
    QVERIFY(to);
    QVERIFY(flag);
    to.reset();
    QVERIFY(!flag);
    const std::optional next = flag.take();
    QVERIFY(next);
    from.reset();
    QVERIFY(flag);
}

// A hold assigned over lets go of what it held and holds what it is given.
void TestBusyFlag::assigningOverAHoldReleasesIt() {
    BusyFlag one;
    BusyFlag two;
    std::optional hold = one.take();
    std::optional other = two.take();
    *hold = std::move(*other);
    QVERIFY(!one);
    QVERIFY(two);
    other.reset();
    QVERIFY(two);
    hold.reset();
    QVERIFY(!two);
}

QTEST_APPLESS_MAIN(TestBusyFlag)
#include "tst_busy_flag.moc"
