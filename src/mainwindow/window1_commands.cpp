// The buttons that act on the main text: Replace, Apply (Delete All Tags),
// Clear, Copy, paste, Save and Close.

#include "mainwindow/window1.h"
#include "platform/guards.h"

#include "app/core/module1.h"
#include "editor/textarea.h"
#include "mainwindow/document_dialogs.h"
#include "mainwindow/task_runner.h"
#include "platform/controls/progresswheel.h"
#include "platform/core/mime_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

#include <optional>

namespace {

// Replace and Delete All Tags run to their end inside the handler, on the
// task runner; the main text is taken meanwhile (Module1::rrn).
struct TextTask {
    const char* processing;  // shown while it runs
    window1::TextOperation operation;
    const char* failure;
};
constexpr TextTask kReplace{"Status : (Replace All) Processing now.....", window1::TextOperation::Replace,
                            "Err. (w1replace_btn)."};
constexpr TextTask kDeleteTags{"Status : (Delete All Tags) Processing now.....", window1::TextOperation::DeleteAllTags,
                               "Err. (w1deltag_btn)."};

void runTextTask(Window1& w, const TextTask& task) {
    platform::guarded(task.failure, [&] {
        if (w.TextArea1->byteLength() == 0)
            return;
        const auto busy = Module1::rrn.take();
        if (!busy)
            return;
        w.Label2->setText(QString::fromLatin1(task.processing));
        w.Label2->repaint();
        Module1::rewritemode = Module1::Integer(task.operation);
        Module1::rep_editTAG(w, task.operation);
    });
}

}  // namespace

void Window1::BevelButton2_Action(QToolButton*) { runTextTask(*this, kReplace); }
void Window1::BevelButton4_Action(QToolButton*) { runTextTask(*this, kDeleteTags); }

void Window1::BevelButton9_Action(QToolButton*) {
    platform::guarded("Err. (w1clear_btn).", [this] {
        if (TextArea1->byteLength() == 0)
            return;
        const auto busy = Module1::rrn.take();
        if (!busy)
            return;
        TextArea1->setBytes({}, TextArea1->label());
        Label2->setText(QStringLiteral("Status : Clear Completed"));
        Label1->clear();
        TextField1->setText(QStringLiteral("0"));
        Module1::tochuu = 0;
    });
}

// The whole main text, whatever is selected, as the characters it shows.
void Window1::BevelButton3_Action(QToolButton*) {
    platform::guarded("Err. (w1copy_btn).", [this] {
        if (TextArea1->byteLength() == 0)
            return;
        QGuiApplication::clipboard()->setMimeData(TextArea1->copyOfAll());
        Label2->setText(QStringLiteral("Status : (Copy) Completed. "));
    });
}

// The clipboard's text goes at the end of the main text, whatever is
// selected, and the insertion point after it. Nothing writes the main text
// while another task runs on it, and the paste takes it while it runs.
void Window1::BevelButton1_Action(QToolButton*) {
    platform::guarded("Err. (w1paste_btn).", [this] {
        const QClipboard* board = QGuiApplication::clipboard();
        const QMimeData* clipboard = board->mimeData();
        if (!clipboard || !platform::offersText(*clipboard))
            return;
        const auto busy = Module1::rrn.take();
        if (!busy)
            return;
        // A copy of text under the main text's label goes in as its bytes;
        // any other is inserted as typed text: written in the encoding the
        // main text is labelled with, and shown as it reads there.
        const platform::PastedText pasted =
            platform::pastedText(*clipboard, TextArea1->bytesRow(), board->ownsClipboard());
        if (pasted.bytes)
            TextArea1->appendBytes(*pasted.bytes);
        else if (pasted.characters)
            TextArea1->appendCharacters(*pasted.characters);
        else
            TextArea1->appendText(pasted.utf8);
        TextArea1->showEnd();
        Label2->setText(QStringLiteral("Status : (Paste) Completed. "));
    });
}

void Window1::PushButton5_Action(QPushButton*) {
    platform::guarded("Err. (w1save_btn).", [this] {
        if (TextArea1->byteLength() == 0)
            return;
        const auto busy = Module1::rrn.take();
        if (!busy)
            return;
        platform::ShowWhile wheel(ProgressWheel1);
        Module1::savehtmls(*this);
    });
}

void Window1::PushButton2_Action(QPushButton*) {
    platform::guarded("Err. (w1close_btn).", [this] { close(); });
}
