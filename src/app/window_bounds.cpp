/*
 * Fills in default bounds from the main screen's size and copies an open window's bounds out to
 * the caller's four variables.
 */
#include "app/window_bounds.h"

#include "platform/screen.h"
#include "platform/window.h"

#include <algorithm>
#include <cmath>

namespace Module1 {

Integer fromScreenMiddle(int extent, int offset) {
    // An extent of 1081 with offset 290 gives 250.5, cut to 250; an extent of 600 gives 10, raised
    // to 47.
    return std::max<Integer>(47, static_cast<Integer>(std::trunc(extent * 0.5 - offset)));
}

void replaceZeroBounds(Integer& top, Integer& left, Integer& width, Integer& height, const DefaultBounds& defaults) {
    if (top != 0 && left != 0 && width != 0 && height != 0)
        return;
    const QSize screen = platform::mainScreenSize();
    // Top comes from the screen's height, Left from its width.
    top = fromScreenMiddle(screen.height(), defaults.topOffset);
    left = fromScreenMiddle(screen.width(), defaults.leftOffset);
    width = defaults.width;
    height = defaults.height;
}

void storeBounds(const platform::Window& window, Integer& top, Integer& left, Integer& width, Integer& height) {
    top = window.Top();
    left = window.Left();
    width = window.Width();
    height = window.Height();
}

}  // namespace Module1
