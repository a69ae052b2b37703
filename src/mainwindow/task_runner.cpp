#include "mainwindow/task_runner.h"

#include "app/core/module1.h"
#include "base/parallel.h"
#include "editor/textarea.h"
#include "mainwindow/window1.h"
#include "mainwindow/working_state.h"
#include "platform/controls/canvas.h"
#include "platform/core/msgbox.h"
#include "platform/guards.h"
#include "text/delete_tags.h"
#include "text/encodings.h"
#include "text/replace.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

#include <functional>
#include <utility>

namespace {

using window1::TextOperation;

// Each operation takes what it needs from the window here and makes its
// result off the user-interface thread from the main text, lent to it
// meanwhile (it does not change), then puts it in: true once it is in,
// else the error box's text.
using Run = bool (*)(Window1& w, QString& error);

// The whole result made, then set.
bool setResult(Window1& w, QString& error,
               const std::function<text::TextResult(const QByteArray& text, int row)>& work) {
    const int row = w.TextArea1->label();
    text::TextResult result;
    w.TextArea1->readAside([&](const QByteArray& text) { result = work(text, row); });
    if (!result) {
        error = result.error;
        return false;
    }
    w.TextArea1->setBytes(std::move(*result.bytes), row);
    return true;
}

bool replaceAll(Window1& w, QString& error) {
    const text::RegexOptions options{w.CheckBox1->isChecked(), w.CheckBox2->isChecked(), w.CheckBox3->isChecked()};
    const QString pattern = w.TextField2->text();
    const QString replacement = w.TextField3->text();
    if (!text::isUtf8Row(w.TextArea1->label())) {
        return setResult(w, error, [&](const QByteArray& text, int row) {
            return Module1::rep_cmd({text, row}, pattern, replacement, options);
        });
    }
    // A UTF-8 text's new text goes into the main text as it is made: the
    // text it replaces stays until it is in, and the new one is never held
    // whole besides. Where the area asks for it again whole (a line too
    // long to show whole), it comes from the same search.
    Module1::PiecewiseReplace replacing(pattern, replacement, options);
    using End = Module1::PiecewiseReplace::HandedOn::End;
    return w.TextArea1->replaceInPieces(
        [&](const QByteArray& text, const editor::TextArea::Room& room, const editor::TextArea::Append& append) {
            const Module1::PiecewiseReplace::HandedOn handed = replacing.handOn(text, room, append);
            error = handed.error;
            // A stop is the area's own: it took the new text as far as it
            // could show it and asks for it again whole.
            return handed.end != End::Failed;
        });
}

bool deleteAllTags(Window1& w, QString& error) {
    return setResult(w, error, [](const QByteArray& text, int row) {
        // A fresh copy: the passes work in it.
        return Module1::deltg_cmd(base::copyOf(text), text::encodingRow(row));
    });
}

struct Operation {
    TextOperation operation;
    Run run;
    const char* completed;
};

// clang-format off
const Operation kOperations[] = {
    {TextOperation::Replace, replaceAll, "Status : (Replace All) Completed"},
    {TextOperation::DeleteAllTags, deleteAllTags, "Status : (Delete All Tags) Completed"},
};
// clang-format on

const Operation& operationFor(TextOperation operation) {
    for (const Operation& candidate : kOperations)
        if (candidate.operation == operation)
            return candidate;
    throw std::logic_error("no such text operation");
}

}  // namespace

namespace Module1 {

void rep_editTAG(Window1& w, TextOperation operation) {
    platform::guarded("Err. repedtTAG (modl1).", [&] {
        // However the task ends, the window goes back to editing.
        const auto leave = qScopeGuard([&w] {
            platform::guarded("Err. repedtTAG (modl1).",
                              [&w] { window1::leaveWorkingState(w, [] { rewritemode = 0; }); });
        });
        const Operation& chosen = operationFor(operation);
        mae_shori2(w);
        // Drawn at once: a result made within a few milliseconds is waited
        // for without the event loop running.
        w.Rectangle3->repaint();
        w.Canvas2->repaint();
        w.Label7->repaint();
        // The window answers while the result is made, and refuses the
        // user's input; the handler still runs to its end.
        // An operation that fails says so in its own box, and is reported
        // completed all the same once the box is answered: the text is then
        // as it was.
        QString error;
        if (!chosen.run(w, error))
            platform::MsgBox(error);
        w.Label2->setText(QString::fromLatin1(chosen.completed));
    });
}

}  // namespace Module1
