#include "log/lgwdw.h"

#include "app/core/module1.h"
#include "app/mainmenubar.h"
#include "app/window_bounds.h"

#include <utility>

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
    setMaximumSize(3200, 3200);
}

void lgwdw::Event_Open() {
    using namespace Module1;
    placeBounds(tplo1, lflo1, wdlo1, hglo1, 180, int(sc_wdd - 290));
    // A zero bound is no window: the next opening uses the defaults.
    replaceZeroBounds(tplo1, lflo1, wdlo1, hglo1, {.topOffset = 270, .leftOffset = 290, .width = 541, .height = 276});
    m_networkText = std::exchange(Log_hozN, {});
    m_systemText = std::exchange(Log_hozE, {});
    setSystemLogPage(this);
    newc = false;
}

void lgwdw::Event_Close() {
    using namespace Module1;
    Log_hozN = std::exchange(m_networkText, {});
    Log_hozE = std::exchange(m_systemText, {});
    setSystemLogPage(nullptr);
    storeBounds(*this, tplo1, lflo1, wdlo1, hglo1);
    newc = true;
}
