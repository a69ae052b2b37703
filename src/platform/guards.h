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
    explicit Hold(bool& flag) : flag_(flag) { flag_ = true; }
    ~Hold() { flag_ = false; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    bool& flag_;
};

// An indicator shown, and painted at once, for the scope. One that was shown
// already belongs to a task still running and stays shown.
class ShowWhile {
public:
    explicit ShowWhile(QWidget* indicator) : indicator_(indicator), wasShown_(!indicator->isHidden()) {
        indicator->show();
        indicator->repaint();
    }
    ~ShowWhile() {
        if (indicator_ && !wasShown_)
            indicator_->hide();
    }
    ShowWhile(const ShowWhile&) = delete;
    ShowWhile& operator=(const ShowWhile&) = delete;

private:
    QPointer<QWidget> indicator_;
    bool wasShown_;
};

// The progress bar turning without measure for the scope, then left full
// and hidden (unless a running task showed it).
class ShowProgress {
public:
    explicit ShowProgress(QProgressBar* bar) : bar_(bar), wasShown_(!bar->isHidden()) { showActivity(bar); }
    ~ShowProgress() {
        if (bar_ && !wasShown_)
            hideActivity(bar_);
    }
    ShowProgress(const ShowProgress&) = delete;
    ShowProgress& operator=(const ShowProgress&) = delete;

private:
    QPointer<QProgressBar> bar_;
    bool wasShown_;
};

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
