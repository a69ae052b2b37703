#include "log/lgwdw.h"

#include "app/mainmenubar.h"
#include "app/module1.h"

lgwdw::lgwdw() {
    Layout();
    open();
}

lgwdw::~lgwdw() = default;

void lgwdw::Layout() {
    MainMenuBar::instance()->installOn(this);
    setWindowTitle(QStringLiteral("Log"));
    resize(541, 270);
    setMinimumSize(370, 150);
}

void lgwdw::Event_Open() {
    using namespace Module1;
    placeBounds(int(tplo1), int(lflo1), int(wdlo1), int(hglo1), 180, int(sc_wdd - 290));
    newc = false;
}

void lgwdw::Event_Close() {
    using namespace Module1;
    tplo1 = Top();
    lflo1 = Left();
    wdlo1 = Width();
    hglo1 = Height();
    newc = true;
}
