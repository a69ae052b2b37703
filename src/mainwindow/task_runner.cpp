#include "mainwindow/task_runner.h"

#include "app/core/module1.h"
#include "mainwindow/window1.h"
#include "mainwindow/working_state.h"
#include "platform/controls/canvas.h"
#include "platform/controls/textarea.h"
#include "platform/core/msgbox.h"
#include "text/delete_tags.h"
#include "text/replace.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

namespace {

text::TextResult replaceAll(const Window1& w) {
    const text::RegexOptions options{w.CheckBox1->isChecked(), w.CheckBox2->isChecked(), w.CheckBox3->isChecked()};
    return Module1::rep_cmd({w.TextArea1->bytes(), w.TextArea1->label()}, w.TextField2->text(), w.TextField3->text(),
                            options);
}

text::TextResult deleteAllTags(const Window1& w) {
    // A fresh copy: the passes work in it.
    return Module1::deltg_cmd(w.TextArea1->bytes(), text::encodingRow(w.TextArea1->label()));
}

struct Operation {
    Module1::Integer mode;
    text::TextResult (*run)(const Window1&);
    const char* completed;
};

const Operation kOperations[] = {
    {3, replaceAll, "Status : (Replace All) Completed"},
    {4, deleteAllTags, "Status : (Delete All Tags) Completed"},
};

const Operation* operationFor(Module1::Integer mode) {
    for (const Operation& operation : kOperations)
        if (operation.mode == mode)
            return &operation;
    return nullptr;
}

}  // namespace

namespace Module1 {

void rep_editTAG() {
    try {
        // However the task ends, the window goes back to editing.
        const auto leave = qScopeGuard([] {
            try {
                if (Window1* w = Window1::existing())
                    text::leaveWorkingState(*w, [] { rewritemode = 0; });
            } catch (...) {
                platform::MsgBox(QStringLiteral("Err. repedtTAG (modl1)."));
            }
        });
        mae_shori2();
        const Window1& w = *Window1::instance();
        // The operation blocks the event loop: the overlay is drawn first.
        w.Rectangle3->repaint();
        w.Canvas2->repaint();
        w.Label7->repaint();
        const Operation* operation = operationFor(rewritemode);
        if (!operation)
            return;
        text::TextResult result = operation->run(w);
        if (!result) {
            platform::MsgBox(result.error);
            return;
        }
        w.TextArea1->setBytes(*result.bytes, w.TextArea1->label());
        w.Label2->setText(QString::fromLatin1(operation->completed));
    } catch (...) {
        platform::MsgBox(QStringLiteral("Err. repedtTAG (modl1)."));
    }
}

}  // namespace Module1
