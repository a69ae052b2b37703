#include "app/app.h"

#include "about/about_dialog.h"
#include "app/core/module1.h"
#include "app/core/preferences.h"
#include "app/mainmenubar.h"
#include "app/window_bounds.h"
#include "log/lgwdw.h"
#include "mainwindow/window1.h"
#include "platform/screen.h"
#include "prefs/prefwdw.h"
#include "viewer/windowbrwsr.h"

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
    sc_wdd = std::max(320, platform::mainScreenSize().width() / 2);
    load_pref();
    replaceZeroBounds(tpw1, lfw1, wdhw1, hgtw1, kMainWindowDefaults);
    relfgo = c_fldgo;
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
    if (!neww)
        storeBounds(*Window1::instance(), tpw1, lfw1, wdhw1, hgtw1);
    if (!newc)
        storeBounds(*lgwdw::instance(), tplo1, lflo1, wdlo1, hglo1);
    if (!brwserOPN)
        storeBounds(*WindowBRWSR::instance(), tpBRW1, lfBRW1, wdBRW1, hgBRW1);
    save_pref();
}

void App::Event_EnableMenuItems() {
    MainMenuBar::instance()->item(QStringLiteral("about_menu"))->setEnabled(true);
    MainMenuBar::instance()->item(QStringLiteral("FilePreferences"))->setEnabled(true);
}

bool App::handleMenu(const QString& itemName, int itemIndex) {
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

bool App::_about_menu_Action() {
    if (Module1::newabut) {
        new about_dialog;  // shows itself; deleted when closed
        Module1::newabut = false;
    }
    return true;
}

bool App::_FilePreferences_Action() {
    prefwdw::instance()->Show();
    return true;
}

bool App::_WindowMainWindow_Action(int) {
    Window1::instance()->Show();
    Module1::neww = false;
    return true;
}

bool App::_HelpSite_Action() {
    platform::ShowURL(HomePage);
    return true;
}

bool App::_WindowLog_Action(int) {
    lgwdw::instance()->Show();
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
    WindowBRWSR::instance()->Show();
    Module1::brwserOPN = false;
    return true;
}

bool App::_WindowMenu_Action(int) { return true; }
