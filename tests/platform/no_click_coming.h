#pragma once
// A key that presses a button presses it as the user sees it: the button
// shows down at once and is clicked a moment later (an animated click). So
// where none of a window's buttons is down after a key, no click of that
// key is on its way, and what the window shows is final.

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <algorithm>

inline bool noClickOnItsWay(const QWidget& window) {
    const QList<QAbstractButton*> buttons = window.findChildren<QAbstractButton*>();
    return std::none_of(buttons.begin(), buttons.end(), [](const QAbstractButton* button) { return button->isDown(); });
}
