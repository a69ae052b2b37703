/*
 * Reports the main screen's size, pinned or real, and passes addresses to the desktop.
 */
#include "platform/screen.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

namespace platform {

namespace {
std::optional<QSize> pinnedSize;
}  // namespace

QSize mainScreenSize() {
    if (pinnedSize)
        return *pinnedSize;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // In device-independent pixels: 3840 across at scale 2 gives 1920. Without a screen the size
    // is invalid, -1 by -1.
    return screen ? screen->geometry().size() : QSize();
}

void setMainScreenSizeOverride(std::optional<QSize> size) { pinnedSize = size; }

void ShowURL(const QString& address) { QDesktopServices::openUrl(QUrl(address)); }

}  // namespace platform
