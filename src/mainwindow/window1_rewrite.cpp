// The date rewrite's buttons and hand-back: "Rewrite ADD_DATE", "Rewrite
// LAST_MODIFIED", Stop and the timer that brings the worker's result into
// the main text on the user-interface thread.

#include "mainwindow/window1.h"

#include "app/core/module1.h"
#include "mainwindow/working_state.h"
#include "platform/controls/textarea.h"
#include "platform/controls/timer.h"
#include "platform/core/msgbox.h"
#include "text/thread1.h"

#include <QLineEdit>
#include <QPointer>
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

const RewriteKind kKinds[] = {
    {text::DateField::LastModified, "LAST_MODIFIED", "Err. (RewriteTRD_LAST_PB)."},
    {text::DateField::AddDate, "ADD_DATE", "Err. (RewriteTRD_ADD_PB)."},
};

const RewriteKind* kindFor(Module1::Integer mode) {
    for (const RewriteKind& kind : kKinds)
        if (Module1::Integer(kind.field) == mode)
            return &kind;
    return nullptr;
}

const RewriteKind& kindOf(text::DateField field) { return *kindFor(Module1::Integer(field)); }

// Stop's steps: the worker is told to end, its result (should one still
// come) dropped, and the timer hands the cancellation back.
void stopRewrite(Window1& w) {
    Module1::userstop = true;
    w.Label2->setText(QStringLiteral("Status : User Cancelling... "));
    if (!Module1::trdID)
        throw std::logic_error("no rewrite to stop");
    Module1::trdID->stop();
    Module1::rrn = false;
    Module1::tmp_copy_okurlk.clear();
    Module1::kakikae_suu = -1;
    w.Timer1->setMode(1);
}

// Closing the main window ends its rewrite: the worker is stopped and
// joined, and nothing of it reaches a later main window.
void cancelOnClose(Window1& w) {
    static QMetaObject::Connection watching;
    QObject::disconnect(watching);
    watching = QObject::connect(&w, &platform::Window::closed, [] {
        Module1::trdID.reset();
        Module1::tmp_copy_okurlk.clear();
        Module1::kakikae_suu = 0;
        Module1::userstop = false;
        Module1::rewritemode = 0;
    });
}

// The worker's end, on the user-interface thread: store the outcome and let
// the timer hand it back. Only the window that started the rewrite takes it.
void handBack(const QPointer<Window1>& started, text::DateField field, Thread1::Result result) {
    Window1* w = Window1::existing();
    if (!started || w != started || w->isClosing())
        return;
    try {
        if (result.error.isEmpty()) {
            Module1::tmp_copy_okurlk = std::move(result.text);
            Module1::kakikae_suu = result.count;
            w->Timer1->setMode(1);
            Module1::userstop = false;
            Module1::rrn = false;
            return;
        }
    } catch (...) {
    }
    // The scan failed: say so, then end as Stop does, the text untouched.
    platform::MsgBox(text::dateRewriteError(field));
    try {
        stopRewrite(*w);
    } catch (...) {
    }
}

void startRewrite(Window1& w, QToolButton* pressed, const RewriteKind& kind) {
    Module1::tmp_copy_okurlk.clear();
    Module1::threadidd = 0;
    Module1::rewritemode = 0;
    if (w.TextArea1->byteLength() == 0 || Module1::rrn)
        return;
    try {
        // A start that fails half-way is cancelled whole: no worker, not
        // busy, back to editing.
        auto cancel = qScopeGuard([] {
            Module1::rrn = false;
            Module1::ato_shori();
        });
        pressed->setEnabled(false);
        Module1::rrn = true;
        // The worker scans its own copy of the text from now on; it reports
        // only through the event loop, so never before this handler ends.
        // Should a later step fail, destroying it stops and joins it.
        auto worker = std::make_shared<Thread1>(
            w.TextArea1->bytes(), kind.field,
            [started = QPointer<Window1>(&w), field = kind.field](Thread1::Result result) {
                handBack(started, field, std::move(result));
            },
            text::encodingRow(w.TextArea1->label()));
        w.PushButton6->setEnabled(true);
        w.TextArea1->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
        Module1::mae_shori();
        w.Label2->setText(QStringLiteral("Status : Rewriting %1... ").arg(QLatin1String(kind.name)));
        Module1::rewritemode = Module1::Integer(kind.field);
        Module1::trdID = std::move(worker);
        cancelOnClose(w);
        cancel.dismiss();
    } catch (const std::system_error&) {
        platform::MsgBox(QStringLiteral("Err. There is not enough memory to use function (RewriteTRD)"));
    } catch (const std::bad_alloc&) {
        platform::MsgBox(QStringLiteral("Err. There is not enough memory to use function (RewriteTRD)"));
    } catch (...) {
        platform::MsgBox(QString::fromLatin1(kind.startError));
    }
}

}  // namespace

void Window1::PushButton4_Action(QToolButton* button) { startRewrite(*this, button, kindOf(text::DateField::AddDate)); }

void Window1::PushButton3_Action(QToolButton* button) {
    startRewrite(*this, button, kindOf(text::DateField::LastModified));
}

void Window1::PushButton6_Action(QToolButton*) {
    try {
        stopRewrite(*instance());
    } catch (...) {
        platform::MsgBox(QStringLiteral("Err. (w1STOPBTNsuspend)."));
    }
}

void Window1::Timer1_Action(platform::Timer*) {
    // Whatever happens here, the window goes back to editing.
    const auto leave = qScopeGuard([] { Module1::ato_shori(); });
    try {
        Window1& w = *instance();
        if (!Module1::tmp_copy_okurlk.isEmpty()) {
            QByteArray result = std::exchange(Module1::tmp_copy_okurlk, QByteArray());
            if (!Module1::userstop) {
                w.TextArea1->setBytes(result, w.TextArea1->label());
                w.TextArea1->repaint();
            }
        }
        if (const RewriteKind* kind = kindFor(Module1::rewritemode)) {
            const QLatin1String name(kind->name);
            w.Label2->setText(
                Module1::kakikae_suu < 0
                    ? QStringLiteral("Status : User Cancelled. Rewrite %1 Completed (0)").arg(name)
                    : QStringLiteral("Status : Rewrite %1 Completed (%2)").arg(name).arg(Module1::kakikae_suu));
        }
        Module1::kakikae_suu = 0;
        Module1::userstop = false;
    } catch (...) {
        platform::MsgBox(QStringLiteral("Err. (RewriteTIMER)."));
    }
}
