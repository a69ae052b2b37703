#pragma once
// What a window's command holds while it runs: a busy flag and the activity
// indicators. Each is released on every way out of the command, errors
// included, so a failure never leaves a window busy; and guarded() turns any
// failure into the command's "Err." box.

#include "platform/core/msgbox.h"

#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include <optional>
#include <utility>

namespace platform {

// A control shown and painted at once: the command that shows it may hold
// the event loop while it runs.
inline void showPainted(QWidget* control) {
    control->show();
    control->repaint();
}

// The progress bar at 0 of `maximum`: 0 turns it without measure; none
// keeps the maximum it has.
inline QProgressBar* startBar(QProgressBar* bar, std::optional<int> maximum = 0) {
    if (maximum)
        bar->setRange(0, *maximum);
    bar->setValue(0);
    return bar;
}

// The progress bar full, 100 of 100.
inline void fillBar(QProgressBar* bar) {
    bar->setRange(0, 100);
    bar->setValue(100);
}

// The progress bar turning without measure, painted at once.
inline void showActivity(QProgressBar* bar) { showPainted(startBar(bar)); }

// The progress bar left full and hidden.
inline void hideActivity(QProgressBar* bar) {
    fillBar(bar);
    bar->hide();
}

// A plain busy flag (Module1::rrnHTML, the viewer's rrnW2) set for the
// scope and cleared at its end, whatever it was before: the viewer's
// Connect and Open File load even while its flag is set, and clear it. The
// main text's flag, which no command may clear for another, is a
// platform::BusyFlag (platform/core/busy_flag.h).
class Hold {
public:
    explicit Hold(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Hold() { m_flag = false; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    bool& m_flag;
};

// How an indicator's scope ends.
enum class Ending {
    // Hidden, unless it was shown already: then it belongs to a task still
    // running and stays shown.
    KeepIfShown,
    // Hidden whatever it was, and its parent painted at once over where it
    // was.
    HideAndPaint,
};

// An indicator shown, and painted at once, for the scope; it ends as
// `ending` says.
class ShowWhile {
public:
    explicit ShowWhile(QWidget* indicator, Ending ending = Ending::KeepIfShown)
        : m_indicator(indicator),
          m_hides(ending == Ending::HideAndPaint || indicator->isHidden()),
          m_paints(ending == Ending::HideAndPaint) {
        showPainted(indicator);
    }
    ~ShowWhile() {
        if (!m_indicator || !m_hides)
            return;
        m_indicator->hide();
        // A hidden control paints nothing: its parent paints over it.
        if (QWidget* parent = m_indicator->parentWidget(); parent && m_paints)
            parent->repaint();
    }
    ShowWhile(const ShowWhile&) = delete;
    ShowWhile& operator=(const ShowWhile&) = delete;

    // Whether the scope's end hides the indicator.
    bool hides() const { return m_hides; }

private:
    QPointer<QWidget> m_indicator;
    bool m_hides;
    bool m_paints;
};

// The progress bar at 0 of `maximum` (see startBar) for the scope; where
// its ending hides it, it is left full first.
class ShowProgress {
public:
    explicit ShowProgress(QProgressBar* bar, std::optional<int> maximum = 0, Ending ending = Ending::KeepIfShown)
        : m_bar(bar), m_shown(startBar(bar, maximum), ending) {}
    ~ShowProgress() {
        if (m_bar && m_shown.hides())
            fillBar(m_bar);
    }
    ShowProgress(const ShowProgress&) = delete;
    ShowProgress& operator=(const ShowProgress&) = delete;

private:
    QPointer<QProgressBar> m_bar;
    ShowWhile m_shown;
};

// A progress bar and a busy wheel together for the scope, the bar first
// both ways.
class ShowProgressAndWheel {
public:
    ShowProgressAndWheel(QProgressBar* bar, QWidget* wheel, std::optional<int> maximum = 0,
                         Ending ending = Ending::KeepIfShown)
        : m_bar(std::in_place, bar, maximum, ending), m_wheel(wheel, ending) {}
    ~ShowProgressAndWheel() { m_bar.reset(); }
    ShowProgressAndWheel(const ShowProgressAndWheel&) = delete;
    ShowProgressAndWheel& operator=(const ShowProgressAndWheel&) = delete;

private:
    std::optional<ShowProgress> m_bar;  // ended before the wheel
    ShowWhile m_wheel;
};

// Shows a failure that no handler of the program caught, in a box that names
// where it happened: "Err. (TextArea1_TextChange).".
inline void reportUnexpected(const QString& where) { platform::MsgBox(QStringLiteral("Err. (%1).").arg(where)); }

// Runs a handler's body; any failure shows failureText in a message box.
// True when the body ran to its end.
template <class Body>
bool guarded(const char* failureText, Body&& body) {
    try {
        body();
        return true;
    } catch (...) {
        platform::MsgBox(QString::fromLatin1(failureText));
        return false;
    }
}

}  // namespace platform
