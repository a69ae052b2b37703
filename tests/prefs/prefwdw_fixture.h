#pragma once
// The preferences window in tests: the settings as a first run on a 1920 x
// 1080 screen leaves them (and the preferences file they were written to),
// and the window opened as its openers open it.

#include "app/app.h"
#include "app/prefs_fixture.h"
#include "app/windows.h"
#include "mainwindow/window1.h"
#include "platform/msgbox_capture.h"
#include "platform/screen.h"
#include "prefs/prefwdw.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <memory>

namespace prefwdw_fixture {

// A private configuration folder, the application's start values and a
// recorder of message boxes, for the life of one test.
class Session {
public:
    Session() {
        prefs_fixture::clearModule1();
        m_config = prefs_fixture::freshConfigFolder();
        platform::setMainScreenSizeOverride(QSize(1920, 1080));
        m_app = std::make_unique<App>();
        m_app->Event_Open();  // writes the first-run file
        boxes = std::make_unique<MsgBoxCapture>();
    }
    ~Session() {
        boxes.reset();
        for (QWidget* window : QApplication::topLevelWidgets())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_app.reset();
        platform::setMainScreenSizeOverride(std::nullopt);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    App& app() { return *m_app; }

    std::unique_ptr<MsgBoxCapture> boxes;

private:
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<App> m_app;
};

// The main window as the program opens it at start-up, at the first-run
// bounds of the settings.
inline Window1* openMainWindow() {
    auto* w = static_cast<Window1*>(app::instance(app::WindowKind::Main));
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("main window not exposed");
    return w;
}

// The window, as File > "Preferences" opens it.
inline prefwdw* openPreferences() {
    auto* w = static_cast<prefwdw*>(app::instance(app::WindowKind::Preferences));
    w->Show();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("preferences window not exposed");
    return w;
}

// Closes the window's deleted remains; true when it is gone.
inline bool gone(const QPointer<prefwdw>& w) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return w.isNull() && !prefwdw::existing();
}

}  // namespace prefwdw_fixture
