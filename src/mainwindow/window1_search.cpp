// The hidden test row: "Reset", "ichi reset", "Search", "SearchAll" over the
// search field TextField4. Nothing shows or enables the row. Reset, ichi
// reset and Search have no box of their own: a failure there reaches the
// box that names the handler.

#include "mainwindow/window1.h"

#include "app/core/module1.h"
#include "editor/textarea.h"
#include "mainwindow/search.h"
#include "platform/guards.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

void Window1::BevelButton10_Action(QToolButton* button) {
    button->setEnabled(false);
    const auto enable = qScopeGuard([button] { button->setEnabled(true); });
    const std::int64_t length = TextArea1->byteLength();
    TextArea1->colourBytes({0, length}, Qt::black);  // clears the marks of SearchAll
    TextArea1->selectBytes({length, 0});
    Label2->setText(QStringLiteral("Status : Reset Completed TEST"));
}

void Window1::BevelButton11_Action(QToolButton* button) {
    button->setEnabled(false);
    Module1::tochuu = 0;
    Label2->setText(QStringLiteral("Status : Reset2 Completed TEST"));
    button->setEnabled(true);
}

void Window1::BevelButton12_Action(QToolButton*) {
    const auto busy = Module1::rrn.take();
    if (!busy)
        return;
    BevelButton12->setEnabled(false);
    const auto enable = qScopeGuard([this] { BevelButton12->setEnabled(true); });
    if (TextArea1->byteLength() > 0 && !TextField4->text().isEmpty())
        Module1::fndbx(*this, Module1::tochuu);
    else
        Label2->setText(QStringLiteral("Status : "));
}

void Window1::BevelButton8_Action(QToolButton*) {
    platform::guarded("Err. ALZ (pup2).", [this] { Module1::fndal(*this); });
}
