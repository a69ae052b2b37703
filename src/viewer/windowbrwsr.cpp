#include "viewer/windowbrwsr.h"

#include "app/core/module1.h"
#include "app/mainmenubar.h"
#include "app/window_bounds.h"

WindowBRWSR::WindowBRWSR() {
    Layout();
    open();
}

WindowBRWSR::~WindowBRWSR() = default;

void WindowBRWSR::Layout() {
    MainMenuBar::instance()->installOn(this);
    setWindowTitle(QStringLiteral("HTML Viewer"));
    resize(600, 600);
    setMinimumSize(515, 180);
    setMaximumSize(32000, 32000);
}

void WindowBRWSR::Event_Open() {
    using namespace Module1;
    placeBounds(tpBRW1, lfBRW1, wdBRW1, hgBRW1, 120, int(sc_wdd - 300));
    // A zero bound is no window: the next opening uses the defaults.
    replaceZeroBounds(tpBRW1, lfBRW1, wdBRW1, hgBRW1,
                      {.topOffset = 270, .leftOffset = 300, .width = 600, .height = 600});
    brwserOPN = false;
}

void WindowBRWSR::Event_Close() {
    using namespace Module1;
    storeBounds(*this, tpBRW1, lfBRW1, wdBRW1, hgBRW1);
    brwserOPN = true;
}
