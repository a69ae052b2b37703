#pragma once
// What a window's command holds while it runs: a busy flag and the activity
// indicators. Each is released on every way out of the command, errors
// included, so a failure never leaves a window busy; and guarded() turns any
// failure into the command's "Err." box.

#include "platform/core/msgbox.h"

#include <QPointer>
#include <QProgressBar>
#include <QWidget>

namespace platform {

// The progress bar turning without measure, painted at once.
inline void showActivity(QProgressBar* bar) {
    bar->setRange(0, 0);
    bar->setValue(0);
    bar->show();
    bar->repaint();
}

// The progress bar left full and hidden.
inline void hideActivity(QProgressBar* bar) {
    bar->setRange(0, 100);
    bar->setValue(100);
    bar->hide();
}

// A busy flag (Module1::rrn, Module1::rrnHTML, ...) held for the scope.
class Hold {
public:
    explicit Hold(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Hold() { m_flag = false; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    bool& m_flag;
};

// An indicator shown, and painted at once, for the scope. One that was shown
// already belongs to a task still running and stays shown.
class ShowWhile {
public:
    explicit ShowWhile(QWidget* indicator) : m_indicator(indicator), m_wasShown(!indicator->isHidden()) {
        indicator->show();
        indicator->repaint();
    }
    ~ShowWhile() {
        if (m_indicator && !m_wasShown)
            m_indicator->hide();
    }
    ShowWhile(const ShowWhile&) = delete;
    ShowWhile& operator=(const ShowWhile&) = delete;

private:
    QPointer<QWidget> m_indicator;
    bool m_wasShown;
};

// The progress bar turning without measure for the scope, then left full
// and hidden (unless a running task showed it).
class ShowProgress {
public:
    explicit ShowProgress(QProgressBar* bar) : m_bar(bar), m_wasShown(!bar->isHidden()) { showActivity(bar); }
    ~ShowProgress() {
        if (m_bar && !m_wasShown)
            hideActivity(m_bar);
    }
    ShowProgress(const ShowProgress&) = delete;
    ShowProgress& operator=(const ShowProgress&) = delete;

private:
    QPointer<QProgressBar> m_bar;
    bool m_wasShown;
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
