// The two icon buttons at the top right: the HTML viewer and the
// preferences.

#include "mainwindow/window1.h"
#include "platform/guards.h"

#include "app/core/module1.h"
#include "app/windows.h"

// Opens the HTML viewer window unless it is open already.
void Window1::BevelButton6_Action(QToolButton*) {
    platform::guarded("Err. (w1opnBRWSwindow_btn).", [] {
        if (!Module1::brwserOPN)
            return;
        app::instance(app::WindowKind::Viewer)->Show();
        Module1::brwserOPN = false;
    });
}

void Window1::BevelButton7_Action(QToolButton*) {
    platform::guarded("Err. (w1opnpref_btn).", [] { app::instance(app::WindowKind::Preferences)->Show(); });
}
