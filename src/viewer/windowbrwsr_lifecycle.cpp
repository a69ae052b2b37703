// The viewer's own events: opening at the stored bounds and closing.

#include "viewer/windowbrwsr.h"

#include "app/core/module1.h"
#include "app/window_bounds.h"
#include "platform/guards.h"

namespace {

// Recorded for the next opening where a stored bound is 0.
constexpr Module1::DefaultBounds kDefaults{.topOffset = 270, .leftOffset = 300, .width = 600, .height = 600};

}  // namespace

void WindowBRWSR::Event_Open() {
    platform::guarded("Err. (BRWSHTML_open).", [this] {
        using namespace Module1;
        brwserOPN = false;
        // Bounds stored on a screen that is gone would open the window out
        // of reach: it then opens at its default place.
        placeBounds(tpBRW1, lfBRW1, wdBRW1, hgBRW1, 120, int(sc_wdd - 300));
        // A zero bound is no window: this opening uses the bounds as they
        // are, the next one the defaults.
        replaceZeroBounds(tpBRW1, lfBRW1, wdBRW1, hgBRW1, kDefaults);
        rrnW2 = false;
    });
}

void WindowBRWSR::Event_Close() {
    using namespace Module1;
    storeBounds(*this, tpBRW1, lfBRW1, wdBRW1, hgBRW1);
    brwserOPN = true;
    rrnW2 = false;
}
