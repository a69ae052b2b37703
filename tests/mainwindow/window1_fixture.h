#pragma once
// The live main window in tests: opened with the application's start
// values, put into a known state, its document dialogs answered, and a
// one-line description of the state its controls show.

#include "app/core/module1.h"
#include "editor/textarea.h"
#include "mainwindow/document_dialogs.h"
#include "mainwindow/window1.h"
#include "platform/controls/canvas.h"
#include "platform/controls/progresswheel.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QToolButton>

#include <array>
#include <functional>
#include <optional>

namespace fixture {

// Opens the main window with the start values that App's Open event gives
// it in the program.
inline Window1* openMainWindow() {
    Module1::encode_numbr = 78;
    Module1::fn_defs = "System";
    Module1::fn_dfsz = 3;
    Module1::tpw1 = 100;
    Module1::lfw1 = 100;
    Module1::wdhw1 = 538;
    Module1::hgtw1 = 576;
    Module1::sc_wdd = 400;
    Window1* w = Window1::instance();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("main window not exposed");
    return w;
}

// The main text taken as by a command under way elsewhere, until the next
// prepare() or resetTaskState().
inline std::optional<platform::BusyFlag::Hold> taskUnderWay;

// Back to idle between test rows.
inline void resetTaskState() {
    taskUnderWay.reset();
    Module1::rewritemode = 0;
    Module1::userstop = false;
    Module1::kakikae_suu = 0;
    Module1::trdID = nullptr;
    Module1::tochuu = 0;
}

// Idle, with the given main text (UTF-8) and a status line to tell changes
// by; busy: taken as by a command under way elsewhere.
inline void prepare(Window1* w, const QByteArray& text, bool busy = false) {
    taskUnderWay.reset();
    Module1::rrnHTML = false;
    Module1::c_lg = false;
    Module1::tochuu = 7;
    w->TextArea1->setBytes(text, 86);
    w->Label1->setText(QStringLiteral("/before/path"));
    w->Label2->setText(QStringLiteral("Status : before"));
    if (busy)
        taskUnderWay = Module1::rrn.take();
}

inline QString shown(const QWidget* w) { return w->isHidden() ? "hidden" : "shown"; }
inline QString enabled(const QWidget* w) { return w->isEnabled() ? "enabled" : "disabled"; }

// "text: shown enabled | overlay: ... | wheel: ... | bar: ... | buttons: ...":
// what the editing, working and light working states differ in. The seven
// action buttons read "enabled", "disabled" or "mixed".
inline QString windowState(const Window1& w) {
    const std::array<QAbstractButton*, 7> buttons{w.BevelButton4, w.BevelButton2, w.PushButton4, w.PushButton3,
                                                  w.BevelButton9, w.PushButton2,  w.PushButton5};
    int on = 0;
    for (const QAbstractButton* b : buttons)
        on += b->isEnabled();
    const bool overlay = !w.Rectangle3->isHidden() && !w.Canvas2->isHidden() && !w.Label7->isHidden();
    const bool noOverlay = w.Rectangle3->isHidden() && w.Canvas2->isHidden() && w.Label7->isHidden();
    QString bar = shown(w.ProgressBar1);
    if (!w.ProgressBar1->isHidden())
        bar += QStringLiteral(" max %1").arg(w.ProgressBar1->maximum());
    return QStringList{
        "text: " + shown(w.TextArea1) + " " + enabled(w.TextArea1),
        "overlay: " + (overlay     ? "shown '" + w.Label7->text() + "'"
                       : noOverlay ? "hidden"
                                   : "mixed"),
        "wheel: " + shown(w.ProgressWheel1),
        "bar: " + bar,
        QString("buttons: ") + (on == 7   ? "enabled"
                                : on == 0 ? "disabled"
                                          : "mixed"),
    }
        .join(" | ");
}

inline const QString kEditing =
    "text: shown enabled | overlay: hidden | wheel: hidden | bar: hidden | buttons: enabled";
inline const QString kWorking =
    "text: hidden disabled | overlay: shown 'Now Working.....  ' | wheel: shown | bar: shown max 0 | buttons: disabled";
inline const QString kLightWorking =
    "text: hidden enabled | overlay: shown 'Now Working.....  ' | wheel: shown | bar: hidden | buttons: disabled";

}  // namespace fixture
