/*
 * Moves the main window's controls between editing and working, for long tasks on the main text. A
 * full entry, which may back up to the clipboard first, is undone by leaveWorkingState; the
 * lighter pair hyo_edt_off and hyo_edt_on toggles fewer controls. Both ways share the overlay and
 * action-button helpers, and act only on the controls of the window passed in and, for the
 * rewrite, on Module1's task variables.
 */
#include "mainwindow/working_state.h"

#include "app/core/module1.h"
#include "app/pictures.h"
#include "editor/textarea.h"
#include "mainwindow/window1.h"
#include "platform/controls/canvas.h"
#include "platform/controls/progresswheel.h"
#include "platform/guards.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <array>

namespace {

const QString kWorkingCaption = QStringLiteral("Now Working.....  ");

// The seven action buttons, in the order entering disables them: "Apply",
// "Replace", "Rewrite ADD_DATE", "Rewrite LAST_MODIFIED", "Clear", "Close",
// "Save".
std::array<QAbstractButton*, 7> actionButtons(const Window1& w) {
    return {w.BevelButton4, w.BevelButton2, w.PushButton4, w.PushButton3, w.BevelButton9, w.PushButton2, w.PushButton5};
}

// Stop (PushButton6) is not in this set: startRewrite enables it before entering, and
// leaveWorkingState disables it.
void setActionButtonsEnabled(const Window1& w, bool enabled) {
    for (QAbstractButton* button : actionButtons(w))
        button->setEnabled(enabled);
}

void showOverlay(const Window1& w) {
    w.Rectangle3->setVisible(true);
    w.Canvas2->setVisible(true);
    w.Label7->setVisible(true);
    w.Label7->setText(kWorkingCaption);
}

void hideOverlay(const Window1& w) {
    w.Label7->setVisible(false);
    w.Label7->setText(QString());
    w.Canvas2->setVisible(false);
    w.Rectangle3->setVisible(false);
}

// The backup comes before any control changes, so a copy that throws leaves the window still in
// editing. The clipboard takes ownership of the data handed to it.
void enterWorkingState(const Window1& w, bool putPicture) {
    if (w.CheckBox4->isChecked()) {
        // The backup outlives the task: nothing restores the clipboard.
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setMimeData(w.TextArea1->copyOfAll());
    }
    // hyo_edt_on empties this backdrop, so a rewrite that follows a find all has to set it again.
    if (putPicture)
        w.Canvas2->setBackdrop(Pictures::wctnew());
    // Drawn at once: work done within a few milliseconds is waited for
    // without the event loop running.
    w.ProgressWheel1->setVisible(true);
    w.ProgressWheel1->repaint();
    platform::showActivity(w.ProgressBar1);
    w.TextArea1->setVisible(false);
    w.TextArea1->setEnabled(false);
    w.Label2->setText(QString());
    showOverlay(w);
    setActionButtonsEnabled(w, false);
}

}  // namespace

namespace window1 {

// Sets each control outright without asking what state it is in, so it also undoes an entry that
// failed half-way, as startRewrite's cancel guard needs. The text area is enabled and shown before
// setFocus, because Qt gives no focus to a disabled widget.
void leaveWorkingState(Window1& w, void (*resetTaskState)()) {
    hideOverlay(w);
    w.TextArea1->setEnabled(true);
    w.TextArea1->setVisible(true);
    platform::hideActivity(w.ProgressBar1);
    w.ProgressWheel1->setVisible(false);
    w.TextArea1->repaint();
    w.TextArea1->setFocus();
    resetTaskState();
    // "Clear", "Close", "Save" and the two Rewrite buttons, Stop off, then
    // "Apply" and "Replace".
    const std::array<QAbstractButton*, 5> editing{w.BevelButton9, w.PushButton2, w.PushButton5, w.PushButton4,
                                                  w.PushButton3};
    for (QAbstractButton* button : editing)
        button->setEnabled(true);
    w.PushButton6->setEnabled(false);
    w.BevelButton4->setEnabled(true);
    w.BevelButton2->setEnabled(true);
}

}  // namespace window1

namespace Module1 {

void mae_shori(Window1& w) { enterWorkingState(w, true); }

void mae_shori2(Window1& w) { enterWorkingState(w, false); }

void ato_shori(Window1& w) {
    platform::guarded("Err. atos (modl1).", [&] {
        // The lambda captures nothing, as it must to convert to the plain function pointer; it
        // reaches the task variables by namespace.
        window1::leaveWorkingState(w, [] {
            trdID = nullptr;
            rewritemode = 0;
            kakikae_suu = 0;
        });
    });
}

void hyo_edt_off(Window1& w) {
    const QPixmap picture = Pictures::wctnew();  // before any control changes
    setActionButtonsEnabled(w, false);
    w.Rectangle3->setVisible(true);
    w.TextArea1->setVisible(false);
    w.Canvas2->setBackdrop(picture);
    w.Canvas2->setEnabled(true);
    w.Canvas2->setVisible(true);
    w.Label7->setVisible(true);
    w.Label7->setText(kWorkingCaption);
    w.ProgressWheel1->setVisible(true);
    w.ProgressWheel1->repaint();
}

// A call while the text area is already showing returns at once, so a second call in a row changes
// nothing.
void hyo_edt_on(Window1& w) {
    if (!w.TextArea1->isHidden())  // its own Visible, whichever tab is in front
        return;
    setActionButtonsEnabled(w, true);
    w.Canvas2->setVisible(false);
    w.Canvas2->setEnabled(false);
    w.Canvas2->setBackdrop(QPixmap());
    hideOverlay(w);
    w.TextArea1->setVisible(true);
    w.ProgressWheel1->setVisible(false);
    w.ProgressWheel1->repaint();
    w.TextArea1->repaint();
}

}  // namespace Module1
