/*
 * Pairs five window kinds with the concrete classes behind them, so that callers can name a window
 * by its kind without including its header.
 */
#include "register_windows.h"

#include "about/about_dialog.h"
#include "app/windows.h"
#include "log/lgwdw.h"
#include "mainwindow/window1.h"
#include "prefs/prefwdw.h"
#include "viewer/windowbrwsr.h"

void registerWindows() {
    using app::WindowKind;
    // A further window class needs its header included above and its own kind paired here.
    app::setWindowClass(WindowKind::Main, app::windowClassOf<Window1>());
    app::setWindowClass(WindowKind::Log, app::windowClassOf<lgwdw>());
    app::setWindowClass(WindowKind::Viewer, app::windowClassOf<WindowBRWSR>());
    app::setWindowClass(WindowKind::Preferences, app::windowClassOf<prefwdw>());
    app::setWindowClass(WindowKind::About, app::windowClassOf<about_dialog>());
}
