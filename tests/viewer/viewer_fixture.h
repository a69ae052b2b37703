#pragma once
// The live HTML viewer in tests: opened at known bounds, put back to idle
// with texts to tell changes by, its load display watched, its page loads
// awaited.

#include "app/core/module1.h"
#include "platform/controls/htmlviewer.h"
#include "platform/controls/progresswheel.h"
#include "viewer/windowbrwsr.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

namespace fixture {

inline WindowBRWSR* openViewer() {
    Module1::brwserOPN = true;
    Module1::sc_wdd = 400;
    Module1::tpBRW1 = 100;
    Module1::lfBRW1 = 100;
    Module1::wdBRW1 = 600;
    Module1::hgBRW1 = 600;
    WindowBRWSR* w = WindowBRWSR::instance();
    w->Show();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("viewer not active");
    return w;
}

// Idle, renderer "Native", with texts that no command writes.
inline void idle(WindowBRWSR* w) {
    w->rrnW2 = false;
    w->ComboBox1->setCurrentIndex(0);
    w->TextField1->setText(QStringLiteral("/before/path"));
    w->TextField2->setText(QStringLiteral("Status : before"));
    w->TextField3->setText(QStringLiteral("before"));
}

// Waits for the page view to finish a load.
inline bool loaded(QSignalSpy& finished) { return !finished.isEmpty() || finished.wait(10000); }

// Records the load display as it shows and hides: "wheel+ bar+ bar- wheel-".
class DisplayLog : public QObject {
public:
    explicit DisplayLog(const WindowBRWSR* w) : m_wheel(w->ProgressWheel1), m_bar(w->ProgressBar1) {
        m_wheel->installEventFilter(this);
        m_bar->installEventFilter(this);
    }
    QString text() const { return m_steps.join(QLatin1Char(' ')); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            m_steps << (watched == m_wheel ? QStringLiteral("wheel") : QStringLiteral("bar")) +
                           (event->type() == QEvent::Show ? QLatin1Char('+') : QLatin1Char('-'));
        return false;
    }

private:
    QObject* m_wheel;
    QObject* m_bar;
    QStringList m_steps;
};

}  // namespace fixture
