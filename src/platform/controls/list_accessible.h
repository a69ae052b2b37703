#pragma once
// A drop-down list (QComboBox) as assistive technology reads it: named by
// its accessible name, its chosen row its value.

namespace platform {

// Has every QComboBox made from now on announced by its accessible name
// where it has one. Qt's own reading names a list by its value on X11 (a
// screen reader said "Native" where the list is the renderer) and leaves
// the name to a label's relation, which our lists' labels do not carry.
// Called before the first list is made; more calls change nothing.
void nameListsByTheirNames();

}  // namespace platform
