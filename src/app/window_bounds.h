#pragma once
// The stored bounds of the main, log and HTML viewer windows: taking them
// from an open window, and the defaults used where a stored bound of 0 shows
// that the stored rectangle is no real window.

#include "app/core/module1.h"

namespace platform {
class Window;
}

namespace Module1 {

// Top and Left lie these offsets above and left of the main screen's middle,
// but never nearer its top or left edge than 47.
struct DefaultBounds {
    int topOffset;
    int leftOffset;
    int width;
    int height;
};

// The main window's defaults, from App's Open event on.
inline constexpr DefaultBounds kMainWindowDefaults{.topOffset = 290, .leftOffset = 290, .width = 538, .height = 576};

// extent / 2 - offset, truncated, but never less than 47: a default Top or
// Left counted from the middle of the main screen.
Integer fromScreenMiddle(int extent, int offset);

// When any of the four stored bounds is 0, replaces all four by the defaults;
// otherwise leaves them as they are, negative values included.
void replaceZeroBounds(Integer& top, Integer& left, Integer& width, Integer& height, const DefaultBounds& defaults);

// Stores the window's current bounds in the four properties.
void storeBounds(const platform::Window& window, Integer& top, Integer& left, Integer& width, Integer& height);

}  // namespace Module1
