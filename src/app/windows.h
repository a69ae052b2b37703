#pragma once
// The program's windows as the shell and the other windows reach them.
//
// The shell opens windows from its menus, and one window opens another (the
// main window's viewer and preferences buttons), yet neither includes the
// header of a window: the program's start-up hands each window class to the
// shell here, before any window opens (registerWindows(), beside main()).

#include "platform/singlewindow.h"

#include <QtGlobal>

namespace app {

enum class WindowKind { Main, Log, Viewer, Preferences, About };

// How the shell asks a window class for its window.
struct WindowClass {
    platform::Window* (*instance)() = nullptr;  // the open window, or a new one built and opened
    platform::Window* (*existing)() = nullptr;  // the open window, or nullptr
};

void setWindowClass(WindowKind kind, WindowClass windowClass);

// The open window of that kind, or a new one built and opened. Throws
// std::logic_error when no class was handed over for it.
platform::Window* instance(WindowKind kind);

// The open window of that kind, or nullptr.
platform::Window* existing(WindowKind kind);

// File > "Quit": closes the main window first (which asks while a task
// runs), then every other window, and quits. A window that stays open
// keeps the program running; false then.
bool quitProgram();

// Deletes every window still there, each once, while the application
// object exists; a window may take hidden top-level widgets it owns, or
// other windows, with it.
void deleteWindows();

// The WindowClass of a single-instance window class.
template <class W>
WindowClass windowClassOf() {
    return {[]() -> platform::Window* { return W::instance(); }, []() -> platform::Window* { return W::existing(); }};
}

// What another window may ask of the main window.
class MainWindowPort {
public:
    // Chooses a row of the encodings box as the user would: its Change
    // handler then runs.
    virtual void selectEncodingRow(int row) = 0;

protected:
    ~MainWindowPort() = default;
};

// The open main window's port, or nullptr.
MainWindowPort* mainWindowPort();

}  // namespace app
