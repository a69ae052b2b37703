// The date rewrite's buttons and hand-back: "Rewrite ADD_DATE", "Rewrite
// LAST_MODIFIED", Stop and the timer that brings the worker's result into
// the main text on the user-interface thread.
//
// The rewrite holds the main text (Module1::rrn, in m_rewriteHold) from the
// start until the timer has handed the result back, or Stop's cancellation,
// or the window closes: nothing else reaches the main text in between, so
// nothing typed or pasted then is overwritten, and no command starts in the
// moment between Stop and the hand-back. The worker is lent the main text
// in place (editor::TextRewrite), which takes no change meanwhile, and
// makes its own copy off this thread; Stop returns only once the worker
// has let go of it.

#include "mainwindow/window1.h"

#include "app/core/module1.h"
#include "editor/textarea.h"
#include "mainwindow/date_rewrite_task.h"
#include "mainwindow/working_state.h"
#include "platform/controls/bind.h"
#include "platform/controls/timer.h"
#include "platform/core/msgbox.h"
#include "platform/guards.h"
#include "platform/while_answering.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace {

struct RewriteKind {
    text::DateField field;  // its number is the task kind in Module1::rewritemode
    const char* name;
    const char* startError;
};

// clang-format off
constexpr RewriteKind kKinds[] = {
    {text::DateField::LastModified, "LAST_MODIFIED", "Err. (RewriteTRD_LAST_PB)."},
    {text::DateField::AddDate, "ADD_DATE", "Err. (RewriteTRD_ADD_PB)."},
};
// clang-format on

// No thread could be made for the worker.
struct NoThread {};

// The count (Module1::kakikae_suu) at the hand-back: the values rewritten,
// or how the rewrite ended without any.
constexpr Module1::Integer kStopped = -1;
constexpr Module1::Integer kFailed = -2;  // its scan failed, or its text could not be shown

QString statusAfter(QLatin1String name, Module1::Integer count) {
    if (count == kStopped)
        return QStringLiteral("Status : User Cancelled. Rewrite %1 Completed (0)").arg(name);
    if (count < kStopped)
        return QStringLiteral("Status : Rewrite %1 Completed (0) err.").arg(name);
    return QStringLiteral("Status : Rewrite %1 Completed (%2)").arg(name).arg(count);
}

const RewriteKind& kindOf(text::DateField field) {
    return field == text::DateField::LastModified ? kKinds[0] : kKinds[1];
}

}  // namespace

void Window1::startRewrite(QToolButton* pressed, text::DateField field) {
    const RewriteKind& kind = kindOf(field);
    Module1::threadidd = 0;
    Module1::rewritemode = 0;
    if (TextArea1->byteLength() == 0)
        return;
    std::optional<platform::BusyFlag::Hold> busy = Module1::rrn.take();
    if (!busy)
        return;
    try {
        // A start that fails half-way is cancelled whole: no worker, not
        // busy, back to editing.
        auto cancel = qScopeGuard([this] {
            m_rewrite->cancel();
            Module1::trdID = nullptr;
            m_rewriteHold.reset();
            Module1::ato_shori(*this);
        });
        pressed->setEnabled(false);
        m_rewriteHold = std::move(busy);
        try {
            // The rewritten text is loaded as it is made: the hand-back only
            // swaps it in.
            m_rewrite->start(*TextArea1, field);
        } catch (const std::system_error&) {
            throw NoThread();
        } catch (const std::bad_alloc&) {
            throw NoThread();
        }
        PushButton6->setEnabled(true);
        TextArea1->placeCaret(0);
        Module1::mae_shori(*this);
        Label2->setText(QStringLiteral("Status : Rewriting %1... ").arg(QLatin1String(kind.name)));
        Module1::rewritemode = Module1::Integer(field);
        Module1::trdID = m_rewrite->worker();
        cancel.dismiss();
    } catch (const NoThread&) {
        platform::MsgBox(QStringLiteral("Err. There is not enough memory to use function (RewriteTRD)"));
    } catch (...) {
        platform::MsgBox(QString::fromLatin1(kind.startError));
    }
}

// The worker's end, on the user-interface thread: the timer hands its
// outcome back. A failed scan says so, then ends as Stop does, the text
// untouched, and the hand-back tells a failure.
void Window1::rewriteFinished(const QString& error) {
    if (!error.isEmpty()) {
        // The count may have started the timer; the box runs the event loop
        // while it is shown, and the hand-back is Stop's.
        Timer1->setMode(0);
        platform::MsgBox(error);
        stopRewrite(true);
        return;
    }
    if (const std::optional<std::int64_t> count = m_rewrite->count())
        Module1::kakikae_suu = *count;
    Timer1->setMode(1);
    Module1::userstop = false;
}

// Stop's steps, also the way out of a rewrite that failed, which nobody
// stopped: the worker is told to end, its outcome (should one still come,
// or have come) dropped, and the timer hands the end back.
void Window1::stopRewrite(bool failed) {
    platform::guarded("Err. (w1STOPBTNsuspend).", [this, failed] {
        if (!failed) {
            Module1::userstop = true;
            Label2->setText(QStringLiteral("Status : User Cancelling... "));
        }
        m_rewrite->stop();
        Module1::kakikae_suu = failed ? kFailed : kStopped;
        Timer1->setMode(1);
    });
}

void Window1::cancelRewrite() {
    m_rewrite->cancel();
    Module1::trdID = nullptr;
    Module1::kakikae_suu = 0;
    Module1::userstop = false;
    Module1::rewritemode = 0;
}

void Window1::PushButton4_Action(QToolButton* button) { startRewrite(button, text::DateField::AddDate); }

void Window1::PushButton3_Action(QToolButton* button) { startRewrite(button, text::DateField::LastModified); }

void Window1::PushButton6_Action(QToolButton*) { stopRewrite(); }

void Window1::Timer1_Action(platform::Timer*) {
    // Another command's wait holds the window (it cannot be one of the main
    // text's, which the rewrite keeps busy): the hand-back comes after it.
    if (platform::waiting()) {
        Timer1->setMode(1);
        return;
    }
    // The count came ahead of the text, which is still being loaded: the
    // hand-back waits for it, the window answering meanwhile.
    if (!m_rewrite->stopped() && m_rewrite->waitingForText()) {
        m_rewrite->whenComplete(platform::whileOpen(this, "Timer1_Action", [this] { Timer1_Action(Timer1); }));
        return;
    }
    // Whatever happens here, the window goes back to editing and the main
    // text is the user's again: rewritten, or as it was where the result
    // could not be shown.
    const auto leave = qScopeGuard([this] {
        m_rewrite->cancel();  // the worker has ended or been told to: joined here
        m_rewriteHold.reset();
        Module1::kakikae_suu = 0;
        Module1::userstop = false;
        Module1::ato_shori(*this);
    });
    const bool started = m_rewrite->started();
    // The values rewritten, once the text is shown; a rewrite whose text
    // cannot be shown failed.
    const bool shown = platform::guarded("Err. (RewriteTIMER).", [this] {
        if (const std::optional<std::int64_t> count = m_rewrite->showOutcome()) {
            TextArea1->repaint();
            Module1::kakikae_suu = *count;
        }
    });
    if (!shown)
        Module1::kakikae_suu = kFailed;
    if (started)
        Label2->setText(statusAfter(QLatin1String(kindOf(m_rewrite->field()).name), Module1::kakikae_suu));
}
