#include "app/windows.h"

#include <QApplication>
#include <QPointer>

#include <array>
#include <stdexcept>

namespace app {

namespace {

std::array<WindowClass, 5>& classes() {
    static std::array<WindowClass, 5> handedOver;
    return handedOver;
}

const WindowClass& classOf(WindowKind kind) {
    const WindowClass& windowClass = classes().at(static_cast<std::size_t>(kind));
    if (!windowClass.instance)
        throw std::logic_error("no window class handed over for this kind");
    return windowClass;
}

}  // namespace

void setWindowClass(WindowKind kind, WindowClass windowClass) {
    classes().at(static_cast<std::size_t>(kind)) = windowClass;
}

platform::Window* instance(WindowKind kind) { return classOf(kind).instance(); }

platform::Window* existing(WindowKind kind) {
    const WindowClass& windowClass = classes().at(static_cast<std::size_t>(kind));
    return windowClass.existing ? windowClass.existing() : nullptr;
}

bool quitProgram() {
    if (platform::Window* main = existing(WindowKind::Main); main && !main->close())
        return false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<platform::Window*>(widget);
        if (window && window->isVisible() && !window->isClosing() && !window->close())
            return false;
    }
    QCoreApplication::quit();
    return true;
}

void deleteWindows() {
    // Collected first: deleting one window frees the widgets it owns, which
    // a walk over the top-level widgets would still hold.
    QList<QPointer<platform::Window>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<platform::Window*>(widget))
            windows.append(window);
    for (const QPointer<platform::Window>& window : windows)
        delete window.data();
}

MainWindowPort* mainWindowPort() { return dynamic_cast<MainWindowPort*>(existing(WindowKind::Main)); }

}  // namespace app
