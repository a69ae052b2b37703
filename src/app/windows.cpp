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

// The program's windows, collected before any is closed or deleted: a
// close runs event loops of its own (a prompt, a page's unload), in which
// another window may be deleted, and deleting one frees the widgets it
// owns, which a walk over the top-level widgets would still hold.
QList<QPointer<platform::Window>> programWindows() {
    QList<QPointer<platform::Window>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<platform::Window*>(widget))
            windows.append(window);
    return windows;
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
    for (const QPointer<platform::Window>& window : programWindows())
        if (window && window->isVisible() && !window->isClosing() && !window->close())
            return false;
    QCoreApplication::quit();
    return true;
}

void deleteWindows() {
    for (const QPointer<platform::Window>& window : programWindows())
        delete window.data();
}

MainWindowPort* mainWindowPort() { return dynamic_cast<MainWindowPort*>(existing(WindowKind::Main)); }

}  // namespace app
