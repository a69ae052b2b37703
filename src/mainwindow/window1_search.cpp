// The hidden test row: "Reset", "ichi reset", "Search", "SearchAll" over the
// search field TextField4. Nothing shows or enables the row.

#include "mainwindow/window1.h"

#include "app/core/module1.h"
#include "mainwindow/search.h"
#include "platform/controls/textarea.h"
#include "platform/core/msgbox.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

void Window1::BevelButton10_Action(QToolButton* button) {
    try {
        button->setEnabled(false);
        const auto enable = qScopeGuard([button] { button->setEnabled(true); });
        const std::int64_t length = TextArea1->byteLength();
        text::colourBytes(*TextArea1, {0, length}, Qt::black);  // clears the marks of SearchAll
        text::selectBytes(*TextArea1, {length, 0});
        Label2->setText(QStringLiteral("Status : Reset Completed TEST"));
    } catch (...) {
        // The test row has no message of its own; nothing may reach Qt.
    }
}

void Window1::BevelButton11_Action(QToolButton* button) {
    button->setEnabled(false);
    Module1::tochuu = 0;
    Label2->setText(QStringLiteral("Status : Reset2 Completed TEST"));
    button->setEnabled(true);
}

void Window1::BevelButton12_Action(QToolButton*) {
    if (Module1::rrn)
        return;
    Module1::rrn = true;
    Window1& w = *instance();
    w.BevelButton12->setEnabled(false);
    const auto release = qScopeGuard([&w] {
        w.BevelButton12->setEnabled(true);
        Module1::rrn = false;
    });
    try {
        if (w.TextArea1->byteLength() > 0 && !w.TextField4->text().isEmpty())
            Module1::fndbx(Module1::tochuu);
        else
            w.Label2->setText(QStringLiteral("Status : "));
    } catch (...) {
        // fndbx reports its own failures; the button and the flag come back above.
    }
}

void Window1::BevelButton8_Action(QToolButton*) {
    try {
        Module1::fndal();
    } catch (...) {
        platform::MsgBox(QStringLiteral("Err. ALZ (pup2)."));
    }
}
