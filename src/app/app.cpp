/*
 * Sets up the shared state in Module1 at start, saves it at quit and runs the program-wide menu
 * commands. Event_Open loads the preferences and derives run-time values from them; Event_Close
 * copies the bounds of open windows back before saving. Between the two, handleMenu routes an item
 * name to a command, which shows a window or opens a web page. The neww, newc and brwserOPN flags
 * tie these together: true means that window is not open.
 */
#include "app/app.h"

#include "app/core/module1.h"
#include "app/core/preferences.h"
#include "app/mainmenubar.h"
#include "app/window_bounds.h"
#include "app/windows.h"
#include "platform/screen.h"

#include <QAction>
#include <QCoreApplication>

#include <algorithm>

namespace {
App* theApp = nullptr;
}  // namespace

App::App() {
    theApp = this;
    QCoreApplication::setApplicationName(QStringLiteral("Velorin"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.2"));
    MainMenuBar::instance()->setApplication(this);
}

App::~App() {
    MainMenuBar::instance()->setApplication(nullptr);
    theApp = nullptr;
}

App* App::instance() { return theApp; }

void App::Event_Open() {
    using namespace Module1;
    neww = newc = brwserOPN = newabut = true;
    // Half the screen width, never below 320: a 1920 wide screen gives 960, a 600 wide one 320.
    sc_wdd = std::max(320, platform::mainScreenSize().width() / 2);
    load_pref();
    // Comes after load_pref so that bounds still zero once the preferences are in take the
    // defaults.
    replaceZeroBounds(tpw1, lfw1, wdhw1, hgtw1, kMainWindowDefaults);
    // Copied here because c_fldgo is reset to false at the end of this method.
    relfgo = c_fldgo;
    // log_kaig ends each entry of the error log; any u_edtp other than 1 or 2 gives a carriage
    // return.
    switch (u_edtp) {
    case 1:
        log_kaig = "\n";
        break;
    case 2:
        log_kaig = "\r\n";
        break;
    default:
        log_kaig = "\r";
        break;
    }
    Log_hozN.clear();
    Log_hozE.clear();
    clowd_n = 0;
    fn_defs = "System";
    alrtw = 0;
    c_fldgo = false;
}

void App::Event_Close() {
    using namespace Module1;
    using app::WindowKind;
    // A flag that says open with no window behind it stores nothing.
    if (const platform::Window* w = neww ? nullptr : app::existing(WindowKind::Main))
        storeBounds(*w, tpw1, lfw1, wdhw1, hgtw1);
    if (const platform::Window* w = newc ? nullptr : app::existing(WindowKind::Log))
        storeBounds(*w, tplo1, lflo1, wdlo1, hglo1);
    if (const platform::Window* w = brwserOPN ? nullptr : app::existing(WindowKind::Viewer))
        storeBounds(*w, tpBRW1, lfBRW1, wdBRW1, hgBRW1);
    save_pref();
}

void App::Event_EnableMenuItems() {
    MainMenuBar::instance()->item(QStringLiteral("about_menu"))->setEnabled(true);
    MainMenuBar::instance()->item(QStringLiteral("FilePreferences"))->setEnabled(true);
}

bool App::handleMenu(const QString& itemName, int itemIndex) {
    // Built on the first call and kept; a new command needs a row here to be reached by name.
    static const platform::MenuHandlers<App> handlers{
        {"about_menu", &App::_about_menu_Action},
        {"FilePreferences", &App::_FilePreferences_Action},
        {"WindowMainWindow", &App::_WindowMainWindow_Action},
        {"HelpSite", &App::_HelpSite_Action},
        {"WindowLog", &App::_WindowLog_Action},
        {"HelpServiceMenu", &App::_HelpServiceMenu_Action},
        {"HelpManualMenu", &App::_HelpManualMenu_Action},
        {"WindowHTMLView", &App::_WindowHTMLView_Action},
        {"WindowMenu", &App::_WindowMenu_Action},
    };
    return handlers.dispatch(*this, itemName, itemIndex);
}

// One about dialog at a time. Whether one is open is asked of the dialog
// itself, not of Module1::newabut, so a dialog whose Open or Close went
// wrong can never keep the command from working for the rest of the run.
bool App::_about_menu_Action() {
    if (!app::existing(app::WindowKind::About)) {
        app::instance(app::WindowKind::About);  // shows itself; deleted when closed
        Module1::newabut = false;
    }
    return true;
}

bool App::_FilePreferences_Action() {
    app::instance(app::WindowKind::Preferences)->Show();
    return true;
}

bool App::_WindowMainWindow_Action(int) {
    app::instance(app::WindowKind::Main)->Show();
    // Without this Event_Close would take the window as not open and skip storing its bounds.
    Module1::neww = false;
    return true;
}

bool App::_HelpSite_Action() {
    platform::ShowURL(HomePage);
    return true;
}

bool App::_WindowLog_Action(int) {
    app::instance(app::WindowKind::Log)->Show();
    // Also turns log_errw from its memory buffer to the open page.
    Module1::newc = false;
    return true;
}

bool App::_HelpServiceMenu_Action() {
    platform::ShowURL(SupportPage);
    return true;
}

bool App::_HelpManualMenu_Action(int) {
    platform::ShowURL(ManualPage);
    return true;
}

bool App::_WindowHTMLView_Action(int) {
    app::instance(app::WindowKind::Viewer)->Show();
    Module1::brwserOPN = false;
    return true;
}

bool App::_WindowMenu_Action(int) { return true; }
