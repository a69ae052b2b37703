#include "about/about_dialog.h"

#include "app/core/module1.h"
#include "app/mainmenubar.h"
#include "platform/screen.h"

#include <algorithm>
#include <cmath>

about_dialog::about_dialog() {
    Layout();
    open();
}

about_dialog::~about_dialog() = default;

void about_dialog::Layout() {
    setWindowTitle(QStringLiteral(" About Velorin"));
    setFixedSize(512, 260);
}

void about_dialog::Event_Open() {
    const int screenHeight = platform::mainScreenSize().height();
    setBounds(std::max(200, int(std::trunc(screenHeight * 0.5 - 146))), int(Module1::sc_wdd - 180), width(), height());
    Module1::newabut = false;
}

void about_dialog::Event_Close() {
    Module1::newabut = true;
    MainMenuBar::instance()->enableMenuItems();
}
