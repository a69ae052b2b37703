#include "viewer/windowbrwsr_tables.h"

#include "app/pictures.h"

namespace windowbrwsr {

using enum platform::Kind;
using enum platform::Lock;

// Unless a row says otherwise: on the window, locked left and top, design
// font "Consolas" at the default size, black text, visible, enabled.
// clang-format off
const std::array<platform::DesignRow, 15> kControls = {{
    // The page view, between the top row and the bottom row
    {.kind = HTMLViewer, .name = "HTMLViewer1", .left = 3, .top = 31, .width = 593, .height = 502,
     .locks = Left | Top | Right | Bottom, .tabIndex = 0, .accessibleName = "Page"},
    {.kind = ProgressWheel, .name = "ProgressWheel1", .left = 537, .top = 7, .width = 16, .height = 16,
     .locks = Top | Right, .visible = false, .tabIndex = 4, .accessibleName = "Busy"},
    {.kind = TextField, .name = "TextField1", .left = 139, .top = 5, .width = 389, .height = 20,
     .locks = Left | Top | Right, .backColor = 0xE8E8E8, .tabIndex = 5, .accessibleName = "Address"},
    {.kind = BevelButton, .name = "BevelButton1", .left = 465, .top = 546, .width = 125, .height = 24,
     .locks = Right | Bottom, .caption = "Open HTML File", .backColor = 0xE9E9E9, .tabIndex = 6,
     .picture = Pictures::bkicn21},
    {.kind = ComboBox, .name = "ComboBox1", .left = 70, .top = 547, .width = 80, .height = 22,
     .locks = Left | Bottom, .caption = "Native\r\nWebKit", .tabIndex = 7, .listIndex = 0,
     .accessibleName = "Renderer"},
    {.kind = Label, .name = "Label1", .left = 7, .top = 548, .width = 61, .height = 20,
     .locks = Left | Bottom, .caption = "Renderer", .tabIndex = 8},
    {.kind = BevelButton, .name = "BevelButton2", .left = 557, .top = 1, .width = 40, .height = 29,
     .locks = Top | Right, .tabIndex = 10, .picture = Pictures::neticon, .accessibleName = "Connect"},

    // Status line, the progress bar inside its right end
    {.kind = TextField, .name = "TextField2", .left = -2, .top = 579, .width = 603, .height = 22,
     .locks = Left | Right | Bottom, .caption = "Status :", .textColor = 0x4C4C4C, .backColor = 0xFFFAEA,
     .tabIndex = 11, .accessibleName = "Status"},
    {.kind = ProgressBar, .name = "ProgressBar1", .parent = "TextField2", .left = 520, .top = 579,
     .width = 80, .height = 22, .locks = Right | Bottom, .visible = false, .tabIndex = 0, .maximum = 100,
     .accessibleName = "Progress"},

    // Top row: byte size, Back, Forward; bottom row: BLANK PAGE, zoom
    {.kind = TextField, .name = "TextField3", .left = 4, .top = 5, .width = 74, .height = 20,
     .textColor = 0x525252, .backColor = 0xFFFFFF, .enabled = false, .tabIndex = 12,
     .accessibleName = "Byte size"},
    {.kind = BevelButton, .name = "BevelButton3", .left = 330, .top = 546, .width = 125, .height = 24,
     .locks = Right | Bottom, .caption = "BLANK PAGE", .backColor = 0xE8E8E8, .tabIndex = 13,
     .picture = Pictures::mgb2new2},
    {.kind = BevelButton, .name = "BevelButton4", .left = 83, .top = 3, .width = 24, .height = 24,
     .backColor = 0xE8E8E8, .enabled = false, .tabIndex = 14, .picture = Pictures::leftarrow2,
     .accessibleName = "Back"},
    {.kind = BevelButton, .name = "BevelButton5", .left = 110, .top = 3, .width = 24, .height = 24,
     .backColor = 0xE8E8E8, .enabled = false, .tabIndex = 15, .picture = Pictures::rightarrow1,
     .accessibleName = "Forward"},
    {.kind = BevelButton, .name = "BevelButton6", .left = 170, .top = 546, .width = 26, .height = 24,
     .locks = Left | Bottom, .backColor = 0xE7E7E7, .tabIndex = 16, .picture = Pictures::A_small,
     .accessibleName = "Page text smaller"},
    {.kind = BevelButton, .name = "BevelButton7", .left = 201, .top = 546, .width = 26, .height = 24,
     .locks = Left | Bottom, .backColor = 0xE7E7E7, .tabIndex = 17, .picture = Pictures::A_large,
     .accessibleName = "Page text larger"},
}};
// clang-format on

}  // namespace windowbrwsr
