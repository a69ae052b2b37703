#pragma once
// Checks shared by the windows' layout tests.

#include <QApplication>
#include <QColor>
#include <QMainWindow>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Resizes a window so that its content area below the menu bar has that
// size; true once it has.
inline bool setContentSize(QMainWindow* window, QSize size) {
    QWidget* content = window->centralWidget();
    window->resize(window->size() + size - content->size());
    return QTest::qWaitFor([&] { return content->size() == size; });
}

// The largest content area, below the menu bar, that the window system
// lets the user give a window.
inline QSize largestContentSize(const QMainWindow* window) {
    const QWidget* menu = window->menuWidget();
    return window->windowHandle()->maximumSize() - QSize(0, menu ? menu->sizeHint().height() : 0);
}

// The colour a control shows in that role, in every palette group alike;
// an invalid colour when the groups differ.
inline QColor shownColour(const QWidget* control, QPalette::ColorRole role) {
    const QColor active = control->palette().color(QPalette::Active, role);
    for (auto group : {QPalette::Inactive, QPalette::Disabled})
        if (control->palette().color(group, role) != active)
            return QColor();
    return active;
}

// The control that has the keyboard focus: one that takes it through a
// focus proxy (a text area through its view) counts as itself.
inline QWidget* focusedControl() {
    QWidget* focus = QApplication::focusWidget();
    if (QWidget* parent = focus ? focus->parentWidget() : nullptr; parent && parent->focusProxy() == focus)
        return parent;
    return focus;
}

// How many of a control's pixels show its palette's highlight colour (that
// of an active window or an inactive one), as drawn now: a selection shown,
// or none.
inline int highlightedPixels(QWidget* control) {
    const QRgb active = control->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb inactive = control->palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
    const QImage image = control->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixelColor(x, y).rgb();
            count += pixel == active || pixel == inactive;
        }
    }
    return count;
}
