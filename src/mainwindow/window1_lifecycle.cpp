// The main window's own events: opening at the stored bounds, the close
// prompt while a task runs, and closing.

#include "mainwindow/window1.h"

#include "app/core/module1.h"
#include "app/window_bounds.h"
#include "editor/textarea.h"
#include "mainwindow/closealertwdw.h"
#include "platform/controls/fonts.h"
#include "platform/controls/timer.h"
#include "platform/guards.h"

#include <QLineEdit>

void Window1::Event_Open() {
    // A bound of 0 (the window was closed at Top or Left 0, say) is no real
    // window: this opening already uses the defaults App's Open event gives.
    Module1::replaceZeroBounds(Module1::tpw1, Module1::lfw1, Module1::wdhw1, Module1::hgtw1,
                               Module1::kMainWindowDefaults);
    // Bounds stored on a screen that is gone would open the window out of
    // reach: it then opens at its default place.
    placeBounds(Module1::tpw1, Module1::lfw1, Module1::wdhw1, Module1::hgtw1, 130, int(Module1::sc_wdd - 270));
    rrssll = 0;
    Module1::enfocus = 0;
    Module1::tochuu = 0;
    // Module1::rrn needs no reset: every hold of it ends with the command
    // that took it, and the rewrite's with the window that ran it.
    Module1::rrnHTML = false;
    TextField1->setText(QStringLiteral("0"));
    Label1->clear();
    Label2->setText(QStringLiteral("Status : "));
    // The Font menu marks the size the main text opened with.
    chg_f_size(int(platform::textSize(TextArea1)));
    Module1::neww = false;
}

// While a task runs on the main text, the user confirms the close; the
// dialog answers in rrssll.
bool Window1::Event_CancelClose() {
    rrssll = 0;
    if (!Module1::rrn) {
        Module1::clowd_n = 0;
        return false;
    }
    Module1::clowd_n = 5;
    (new closealertwdw(*this))->showModal();  // deletes itself once closed
    const bool keepOpen = rrssll != 0;
    Module1::clowd_n = 0;
    return keepOpen;
}

void Window1::Event_Close() {
    // A date rewrite still running ends with the window: its worker is
    // stopped and joined, and its result never reaches a later main window.
    cancelRewrite();
    if (Module1::rrn) {
        // The user chose to quit during a task; a rewrite's hold goes below.
        Module1::rrnHTML = false;
    } else {
        platform::hideActivity(ProgressBar1);
        Module1::clowd_n = 0;
        rrssll = 0;
        Module1::rrnHTML = false;
    }
    m_rewriteHold.reset();
    Module1::storeBounds(*this, Module1::tpw1, Module1::lfw1, Module1::wdhw1, Module1::hgtw1);
    Timer1->setMode(0);
    Module1::tochuu = 0;
    Module1::neww = true;
}
