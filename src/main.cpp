#include "app/app.h"
#include "app/core/filetypes1.h"
#include "app/windows.h"
#include "mainwindow/window1.h"
#include "platform/core/msgbox.h"
#include "register_windows.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The windows are placed by position, which X11 honours; prefer it
    // wherever an X display is at hand.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Qt WebEngine views need one shared OpenGL context, set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    platform::setMsgBoxHandler(platform::ShowMessageDialog);

    registerWindows();
    FileTypes1::_Initialize();
    App app;
    app.Event_Open();     // the main window relies on what it sets
    Window1::instance();  // the default window
    const int exitCode = application.exec();
    app.Event_Close();
    // Windows still open go now, while the application object exists: the
    // main window stops and joins a date rewrite still running.
    app::deleteWindows();
    return exitCode;
}
