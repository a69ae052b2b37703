#pragma once
// The main window's control tables, one row per control in the order of
// creation: the first group (30 controls) and the second group (27).

#include "platform/controls/design.h"

#include <array>

namespace window1 {

extern const std::array<platform::DesignRow, 30> kControls0;
extern const std::array<platform::DesignRow, 27> kControls1;

}  // namespace window1
