#pragma once
// The HTML viewer window's control table, one row per control in the order
// of creation.

#include "platform/controls/design.h"

#include <array>

namespace windowbrwsr {

extern const std::array<platform::DesignRow, 15> kControls;

}  // namespace windowbrwsr
