#pragma once
// The main screen's size, and the default browser.

#include <QSize>
#include <QString>

#include <optional>

namespace platform {

// Width and height of the main screen in pixels.
QSize mainScreenSize();

// Pins the size mainScreenSize() answers (tests use it to run on a screen
// of known size); std::nullopt returns to the real screen.
void setMainScreenSizeOverride(std::optional<QSize> size);

// Opens the address in the default browser.
void ShowURL(const QString& address);

}  // namespace platform
