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

// Each operation takes what it needs from the window here, and gives the
// work that makes its result off the user-interface thread from the main
// text, lent to it meanwhile (it does not change).
using Work = std::function<text::TextResult(const QByteArray& text)>;

Work replaceAll(const Window1& w) {
    const text::RegexOptions options{w.CheckBox1->isChecked(), w.CheckBox2->isChecked(), w.CheckBox3->isChecked()};
    return [row = w.TextArea1->label(), pattern = w.TextField2->text(), replacement = w.TextField3->text(),
            options](const QByteArray& text) {
        return Module1::rep_cmd({text, row}, pattern, replacement, options);
    };
}

Work deleteAllTags(const Window1& w) {
    return [&encoding = text::encodingRow(w.TextArea1->label())](const QByteArray& text) {
        // A fresh copy: the passes work in it.
        return Module1::deltg_cmd(base::copyOf(text), encoding);
    };
}

struct Operation {
    TextOperation operation;
    Work (*work)(const Window1&);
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
        text::TextResult result;
        w.TextArea1->readAside([&result, work = chosen.work(w)](const QByteArray& text) { result = work(text); });
        if (!result) {
            platform::MsgBox(result.error);
            return;
        }
        w.TextArea1->setBytes(std::move(*result.bytes), w.TextArea1->label());
        w.Label2->setText(QString::fromLatin1(chosen.completed));
    });
}

}  // namespace Module1
