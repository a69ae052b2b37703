// A command's activity indicators: shown and painted at once for its scope,
// then hidden, or kept where a task still running showed them, as the
// scope's ending says; a progress bar runs to its maximum and is left full
// where it is hidden.

#include "platform/guards.h"

#include <QCoreApplication>
#include <QHash>
#include <QProgressBar>
#include <QTest>
#include <QWidget>

#include <functional>
#include <optional>

Q_DECLARE_METATYPE(platform::Ending)

namespace {

// A shown window with a busy wheel and a progress bar of maximum 40,
// counting the paints each gets, and the window's paints over each while it
// is hidden.
class Indicators : public QObject {
public:
    Indicators() {
        window.resize(200, 100);
        wheel->setGeometry(10, 10, 16, 16);
        bar->setGeometry(10, 40, 80, 16);
        bar->setRange(0, 40);
        for (QWidget* watched : {&window, wheel, static_cast<QWidget*>(bar)})
            watched->installEventFilter(this);
        window.show();
    }
    int paints(const QObject* widget) const { return m_paints.value(widget); }
    int paintsOver(const QWidget* hidden) const { return m_paintsOver.value(hidden); }
    void forgetPaints() {
        m_paints.clear();
        m_paintsOver.clear();
    }

    QWidget window;
    QWidget* wheel = new QWidget(&window);
    QProgressBar* bar = new QProgressBar(&window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        ++m_paints[watched];
        if (watched == &window) {
            for (const QWidget* indicator : {wheel, static_cast<QWidget*>(bar)})
                if (indicator->isHidden())
                    ++m_paintsOver[indicator];
        }
        return false;
    }

private:
    QHash<const QObject*, int> m_paints;
    QHash<const QWidget*, int> m_paintsOver;
};

// Runs `during` inside the scope of the guard of that indicator: ShowWhile
// for the wheel, ShowProgress (turning without measure) for the bar.
void inScope(Indicators& f, const QString& indicator, platform::Ending ending, const std::function<void()>& during) {
    if (indicator == "wheel") {
        platform::ShowWhile shown(f.wheel, ending);
        during();
    } else {
        platform::ShowProgress shown(f.bar, 0, ending);
        during();
    }
}

}  // namespace

class TestGuards : public QObject {
    Q_OBJECT
private slots:
    void indicatorEndsAsItsEndingSays_data();
    void indicatorEndsAsItsEndingSays();
    void barRunsToItsMaximum_data();
    void barRunsToItsMaximum();
    void indicatorsGoneBeforeTheEnd_data();
    void indicatorsGoneBeforeTheEnd();
};

void TestGuards::indicatorEndsAsItsEndingSays_data() {
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<platform::Ending>("ending");
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<bool>("shownAfter");
    QTest::addColumn<bool>("paintedOver");  // the window, at once, as the scope ends
    for (const char* indicator : {"wheel", "bar"}) {
        QTest::addRow("%s, hidden before", indicator)
            << indicator << platform::Ending::KeepIfShown << false << false << false;
        QTest::addRow("%s, shown before: a running task's, kept", indicator)
            << indicator << platform::Ending::KeepIfShown << true << true << false;
        QTest::addRow("%s, hidden and painted over", indicator)
            << indicator << platform::Ending::HideAndPaint << false << false << true;
        QTest::addRow("%s, shown before, hidden and painted over all the same", indicator)
            << indicator << platform::Ending::HideAndPaint << true << false << true;
    }
}

void TestGuards::indicatorEndsAsItsEndingSays() {
    QFETCH(QString, indicator);
    QFETCH(platform::Ending, ending);
    QFETCH(bool, shownBefore);
    QFETCH(bool, shownAfter);
    QFETCH(bool, paintedOver);
    Indicators f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QWidget* shown = indicator == "wheel" ? f.wheel : f.bar;
    shown->setVisible(shownBefore);
    QCoreApplication::sendPostedEvents();  // the paints the change asked for, before they are forgotten
    f.forgetPaints();

    bool shownDuring = false;
    int paintedDuring = 0;
    inScope(f, indicator, ending, [&] {
        shownDuring = !shown->isHidden();
        paintedDuring = f.paints(shown);  // the event loop has not run
        f.forgetPaints();
    });

    QVERIFY(shownDuring);
    QVERIFY(paintedDuring > 0);
    QCOMPARE(!shown->isHidden(), shownAfter);
    QCOMPARE(f.paintsOver(shown) > 0, paintedOver);
}

void TestGuards::barRunsToItsMaximum_data() {
    QTest::addColumn<std::optional<int>>("maximum");
    QTest::addColumn<platform::Ending>("ending");
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<int>("maximumDuring");
    QTest::addColumn<int>("maximumAfter");
    QTest::addColumn<int>("valueAfter");
    const auto keep = platform::Ending::KeepIfShown;
    const auto hide = platform::Ending::HideAndPaint;
    QTest::newRow("turning without measure") << std::optional<int>(0) << keep << false << 0 << 100 << 100;
    QTest::newRow("a maximum given") << std::optional<int>(5) << hide << false << 5 << 100 << 100;
    QTest::newRow("the maximum it has") << std::optional<int>() << hide << false << 40 << 100 << 100;
    QTest::newRow("kept shown: left as it runs") << std::optional<int>(0) << keep << true << 0 << 0 << 0;
}

void TestGuards::barRunsToItsMaximum() {
    QFETCH(std::optional<int>, maximum);
    QFETCH(platform::Ending, ending);
    QFETCH(bool, shownBefore);
    QFETCH(int, maximumDuring);
    QFETCH(int, maximumAfter);
    QFETCH(int, valueAfter);
    Indicators f;
    f.bar->setValue(30);
    f.bar->setVisible(shownBefore);

    {
        platform::ShowProgress shown(f.bar, maximum, ending);
        QCOMPARE(f.bar->minimum(), 0);
        QCOMPARE(f.bar->maximum(), maximumDuring);
        QCOMPARE(f.bar->value(), 0);
    }

    QCOMPARE(f.bar->minimum(), 0);
    QCOMPARE(f.bar->maximum(), maximumAfter);
    QCOMPARE(f.bar->value(), valueAfter);
}

void TestGuards::indicatorsGoneBeforeTheEnd_data() {
    QTest::addColumn<platform::Ending>("ending");
    QTest::newRow("kept if shown") << platform::Ending::KeepIfShown;
    QTest::newRow("hidden and painted over") << platform::Ending::HideAndPaint;
}

// A window closed while its command runs takes its indicators with it: the
// scope's end touches them no more.
void TestGuards::indicatorsGoneBeforeTheEnd() {
    QFETCH(platform::Ending, ending);
    Indicators f;
    {
        platform::ShowProgressAndWheel display(f.bar, f.wheel, 0, ending);
        delete f.bar;
        delete f.wheel;
    }
    QVERIFY(f.window.findChildren<QWidget*>().isEmpty());
}

QTEST_MAIN(TestGuards)
#include "tst_guards.moc"
