#include "mainwindow/window1_tables.h"

#include "app/pictures.h"
#include "editor/textarea.h"

namespace window1 {

using enum platform::Kind;
using enum platform::Lock;

// Unless a row says otherwise: on the window, locked left and top, design
// font "Consolas" at the default size, black text, visible, enabled.
// clang-format off
const std::array<platform::DesignRow, 30> kControls0 = {{
    // Header bar, main tabs and working overlay
    {.kind = Canvas, .name = "Canvas1", .left = 0, .top = 9, .width = 417, .height = 20,
     .tabIndex = 14, .acceptFocus = false, .accessibleName = "Size header"},
    {.kind = Canvas, .name = "Canvas3", .left = 6, .top = 12, .width = 16, .height = 14,
     .tabIndex = 15, .acceptFocus = false, .picture = Pictures::fxicalf2, .accessibleName = "Size icon"},
    {.kind = TabPanel, .name = "TabPanel1", .left = -1, .top = 38, .width = 542, .height = 445,
     .locks = Left | Top | Right | Bottom, .caption = "Edit Bookmarks\r\nHTML Viewer", .tabIndex = 5, .accessibleName = "Main pages"},
    {.kind = Rectangle, .name = "Rectangle3", .parent = "TabPanel1", .page = 1,
     .left = 4, .top = 133, .width = 530, .height = 170, .locks = Left | Top | Right | Bottom,
     .backColor = 0xEAEAEA, .borderColor = 0xBFBFBF, .visible = false, .enabled = false, .tabIndex = 0,
     .accessibleName = "Working overlay"},
    {.kind = Canvas, .name = "Canvas2", .parent = "Rectangle3", .page = 1,
     .left = 14, .top = 142, .width = 20, .height = 20,
     .visible = false, .tabIndex = 1, .acceptFocus = false, .picture = Pictures::wctnew,
     .accessibleName = "Working icon"},
    {.kind = Label, .name = "Label7", .parent = "Rectangle3", .page = 1,
     .left = 39, .top = 142, .width = 197, .height = 20, .textColor = 0x5A5A5A, .visible = false, .tabIndex = 0,
     .accessibleName = "Working"},
    {.kind = TabPanel, .name = "TabPanel2", .parent = "TabPanel1", .page = 1,
     .left = 4, .top = 310, .width = 531, .height = 164, .locks = Left | Right | Bottom,
     .caption = "Edit Bookmarks\r\nReplace All", .tabIndex = 3, .accessibleName = "Operations"},

    // Rewrite group
    {.kind = GroupBox, .name = "GroupBox1", .parent = "TabPanel2", .page = 1,
     .left = 18, .top = 338, .width = 499, .height = 56, .locks = Left | Right | Bottom,
     .caption = "Rewrite", .tabIndex = 1},
    {.kind = BevelButton, .name = "PushButton4", .parent = "GroupBox1", .page = 1,
     .left = 118, .top = 357, .width = 179, .height = 24, .locks = Right | Bottom,
     .caption = "Rewrite ADD_DATE", .backColor = 0xE9E9E9, .tabIndex = 0},
    {.kind = BevelButton, .name = "PushButton3", .parent = "GroupBox1", .page = 1,
     .left = 325, .top = 357, .width = 179, .height = 24, .locks = Right | Bottom,
     .caption = "Rewrite LAST_MODIFIED", .backColor = 0xE9E9E9, .tabIndex = 1},

    // Replace controls
    {.kind = Label, .name = "Label5", .parent = "TabPanel2", .page = 2,
     .left = 16, .top = 347, .width = 93, .height = 20, .caption = "Search for", .tabIndex = 0},
    {.kind = Label, .name = "Label6", .parent = "TabPanel2", .page = 2,
     .left = 16, .top = 379, .width = 93, .height = 20, .caption = "Replace with", .tabIndex = 1},
    {.kind = TextField, .name = "TextField2", .parent = "TabPanel2", .page = 2,
     .left = 112, .top = 345, .width = 406, .height = 22, .locks = Left | Top | Right,
     .backColor = 0xF8F8F8, .tabIndex = 2, .accessibleName = "Search for"},
    {.kind = TextField, .name = "TextField3", .parent = "TabPanel2", .page = 2,
     .left = 112, .top = 377, .width = 406, .height = 22, .locks = Left | Top | Right,
     .backColor = 0xF8F8F8, .tabIndex = 3, .accessibleName = "Replace with"},
    {.kind = CheckBox, .name = "CheckBox1", .parent = "TabPanel2", .page = 2,
     .left = 34, .top = 409, .width = 111, .height = 20, .caption = "Replace All", .tabIndex = 4},
    {.kind = CheckBox, .name = "CheckBox2", .parent = "TabPanel2", .page = 2,
     .left = 190, .top = 409, .width = 130, .height = 20, .caption = "Case Sensitive", .tabIndex = 5},
    {.kind = CheckBox, .name = "CheckBox3", .parent = "TabPanel2", .page = 2,
     .left = 356, .top = 409, .width = 146, .height = 20, .caption = "\".\" match CR/LF", .tabIndex = 6},
    {.kind = BevelButton, .name = "BevelButton2", .parent = "TabPanel2", .page = 2,
     .left = 325, .top = 438, .width = 179, .height = 24, .locks = Right | Bottom,
     .caption = "Replace", .backColor = 0xE9E9E9, .tabIndex = 7},

    // Delete Tags group
    {.kind = GroupBox, .name = "GroupBox2", .parent = "TabPanel2", .page = 1,
     .left = 18, .top = 400, .width = 499, .height = 58, .locks = Left | Right | Bottom,
     .caption = "Delete Tags", .tabIndex = 3},
    {.kind = PopupMenu, .name = "PopupMenu1", .parent = "GroupBox2", .page = 1,
     .left = 34, .top = 421, .width = 170, .height = 20, .locks = Left | Bottom,
     .caption = " Delete All Tags", .tabIndex = 0, .listIndex = 0, .accessibleName = "Delete Tags mode"},
    {.kind = BevelButton, .name = "BevelButton4", .parent = "GroupBox2", .page = 1,
     .left = 325, .top = 421, .width = 179, .height = 24, .locks = Right | Bottom,
     .caption = "Apply", .backColor = 0xE9E9E9, .tabIndex = 1},

    // Text area and source tools
    {.kind = TextArea, .name = "TextArea1", .parent = "TabPanel1", .page = 1,
     .left = 4, .top = 133, .width = 530, .height = 170, .locks = Left | Top | Right | Bottom,
     .backColor = 0xFAFAFA, .tabIndex = 2, .hideSelection = true, .scrollbarVertical = true,
     .accessibleName = "Main text",
     .make = editor::TextArea::make},
    {.kind = TextField, .name = "Label1", .parent = "TabPanel1", .page = 1,
     .left = 4, .top = 64, .width = 530, .height = 39, .locks = Left | Top | Right,
     .backColor = 0xF9F9F9, .tabIndex = 1, .accessibleName = "Imported file path"},

    // HTML preview tab
    {.kind = HTMLViewer, .name = "HTMLview", .parent = "TabPanel1", .page = 2,
     .left = 1, .top = 94, .width = 536, .height = 348, .locks = Left | Top | Right | Bottom, .tabIndex = 0,
     .accessibleName = "HTML preview"},
    {.kind = ComboBox, .name = "ComboBox1", .parent = "TabPanel1", .page = 2,
     .left = 68, .top = 450, .width = 80, .height = 22, .locks = Left | Bottom,
     .caption = "Native\r\nWebKit", .tabIndex = 2, .listIndex = 0, .accessibleName = "Renderer"},
    {.kind = Label, .name = "Label8", .parent = "TabPanel1", .page = 2,
     .left = 5, .top = 451, .width = 61, .height = 20, .locks = Left | Bottom, .caption = "Renderer", .tabIndex = 3},

    // Source row
    {.kind = BevelButton, .name = "BevelButton9", .parent = "TabPanel1", .page = 1,
     .left = 467, .top = 107, .width = 68, .height = 22, .locks = Top | Right,
     .caption = "Clear", .backColor = 0xE9E9E9, .tabIndex = 4, .picture = Pictures::mgb2new2},
    {.kind = BevelButton, .name = "BevelButton3", .parent = "TabPanel1", .page = 1,
     .left = 319, .top = 107, .width = 68, .height = 22, .locks = Top | Right,
     .caption = "Copy", .backColor = 0xE9E9E9, .tabIndex = 5, .picture = Pictures::fileic1},
    {.kind = BevelButton, .name = "BevelButton1", .parent = "TabPanel1", .page = 1,
     .left = 393, .top = 107, .width = 68, .height = 22, .locks = Top | Right,
     .caption = "paste", .backColor = 0xE9E9E9, .tabIndex = 6, .picture = Pictures::fileic2},
    {.kind = Label, .name = "Label10", .parent = "TabPanel1", .page = 1,
     .left = 33, .top = 109, .width = 62, .height = 20, .caption = "Source", .tabIndex = 7},
}};
// clang-format on

// clang-format off
const std::array<platform::DesignRow, 27> kControls1 = {{
    {.kind = Canvas, .name = "Canvas4", .parent = "TabPanel1", .page = 1,
     .left = 8, .top = 111, .width = 16, .height = 14,
     .tabIndex = 8, .acceptFocus = false, .picture = Pictures::fxicalf21, .accessibleName = "Source icon"},

    // HTML preview tab: lower button row
    {.kind = BevelButton, .name = "BevelButton13", .parent = "TabPanel1", .page = 2,
     .left = 404, .top = 449, .width = 126, .height = 24, .locks = Right | Bottom,
     .caption = "Open HTML File", .backColor = 0xE7E7E7, .tabIndex = 4, .picture = Pictures::bkicn2},
    {.kind = BevelButton, .name = "BevelButton14", .parent = "TabPanel1", .page = 2,
     .left = 270, .top = 449, .width = 126, .height = 24, .locks = Right | Bottom,
     .caption = "BLANK PAGE", .backColor = 0xE8E8E8, .tabIndex = 5, .picture = Pictures::mgb2new2},
    {.kind = BevelButton, .name = "BevelButton15", .parent = "TabPanel1", .page = 2,
     .left = 167, .top = 449, .width = 24, .height = 24, .locks = Left | Bottom,
     .backColor = 0xE7E7E7, .tabIndex = 6, .picture = Pictures::A_small1, .accessibleName = "Zoom out"},
    {.kind = BevelButton, .name = "BevelButton16", .parent = "TabPanel1", .page = 2,
     .left = 197, .top = 449, .width = 24, .height = 24, .locks = Left | Bottom,
     .backColor = 0xE7E7E7, .tabIndex = 7, .picture = Pictures::A_large1, .accessibleName = "Zoom in"},

    // HTML preview tab: address row (the encodings box is created between)
    {.kind = BevelButton, .name = "BevelButton17", .parent = "TabPanel1", .page = 2,
     .left = 5, .top = 64, .width = 24, .height = 24,
     .backColor = 0xE7E7E7, .tabIndex = 8, .picture = Pictures::leftarrow3, .accessibleName = "Back"},
    {.kind = BevelButton, .name = "BevelButton18", .parent = "TabPanel1", .page = 2,
     .left = 32, .top = 64, .width = 24, .height = 24,
     .backColor = 0xE7E7E7, .tabIndex = 9, .picture = Pictures::rightarrow2, .accessibleName = "Forward"},
    {.kind = ComboBox, .name = "ComboBox2", .parent = "TabPanel1", .page = 1,
     .left = 101, .top = 107, .width = 210, .height = 20, .tabIndex = 9, .listIndex = 0,
     .accessibleName = "Text encoding"},
    {.kind = BevelButton, .name = "BevelButton19", .parent = "TabPanel1", .page = 2,
     .left = 499, .top = 61, .width = 38, .height = 29, .locks = Top | Right,
     .tabIndex = 10, .acceptFocus = false, .picture = Pictures::neticon1, .accessibleName = "Connect"},
    {.kind = TextField, .name = "TextField5", .parent = "TabPanel1", .page = 2,
     .left = 61, .top = 66, .width = 436, .height = 20, .locks = Left | Top | Right,
     .backColor = 0xE7E7E7, .tabIndex = 11, .accessibleName = "Address"},

    // On the window: Close, byte count, Save, timer, indicators, option
    {.kind = PushButton, .name = "PushButton2", .left = 333, .top = 523, .width = 90, .height = 24,
     .locks = Right | Bottom, .caption = "Close", .tabIndex = 0, .cancel = true},
    {.kind = TextField, .name = "TextField1", .left = 60, .top = 10, .width = 101, .height = 18,
     .textColor = 0x535353, .backColor = 0xFFFFFF, .enabled = false, .tabIndex = 1,
     .accessibleName = "Size in bytes"},
    {.kind = PushButton, .name = "PushButton5", .left = 438, .top = 523, .width = 90, .height = 24,
     .locks = Right | Bottom, .caption = "Save", .tabIndex = 4},
    {.kind = Timer, .name = "Timer1", .period = 100},
    {.kind = ProgressBar, .name = "ProgressBar1", .left = 1, .top = 485, .width = 70, .height = 16,
     .locks = Left | Bottom, .visible = false, .tabIndex = 7, .maximum = 0, .accessibleName = "Progress"},
    {.kind = CheckBox, .name = "CheckBox4", .left = 8, .top = 508, .width = 224, .height = 20,
     .locks = Left | Bottom, .caption = "(source) Backup to Clipboard", .tabIndex = 8},
    {.kind = ProgressWheel, .name = "ProgressWheel1", .left = 427, .top = 12, .width = 16, .height = 16,
     .locks = Top | Right, .visible = false, .tabIndex = 10, .accessibleName = "Busy"},
    {.kind = BevelButton, .name = "BevelButton6", .left = 448, .top = 3, .width = 40, .height = 33,
     .locks = Top | Right, .tabIndex = 11, .acceptFocus = false, .picture = Pictures::brwsicon,
     .accessibleName = "HTML Viewer"},
    {.kind = BevelButton, .name = "BevelButton7", .left = 493, .top = 3, .width = 40, .height = 33,
     .locks = Top | Right, .tabIndex = 12, .acceptFocus = false, .picture = Pictures::preficon3,
     .accessibleName = "Preferences"},

    // Status line and Stop
    {.kind = TextField, .name = "Label2", .left = -2, .top = 556, .width = 542, .height = 22,
     .locks = Left | Right | Bottom, .caption = "Status :", .textColor = 0x4D4D4D, .backColor = 0xFFFAEA,
     .tabIndex = 13, .accessibleName = "Status"},
    {.kind = BevelButton, .name = "PushButton6", .left = 451, .top = 487, .width = 76, .height = 22,
     .locks = Right | Bottom, .caption = "Stop", .backColor = 0xE9E9E9, .tabIndex = 16,
     .picture = Pictures::stpic2},

    // Hidden controls, never shown or enabled
    {.kind = BevelButton, .name = "BevelButton5", .left = 315, .top = 487, .width = 126, .height = 24,
     .locks = Right | Bottom, .caption = "Rendering", .visible = false, .enabled = false, .tabIndex = 17,
     .picture = Pictures::bkicn2},
    {.kind = BevelButton, .name = "BevelButton10", .left = 5, .top = 530, .width = 40, .height = 22,
     .locks = Left | Bottom, .caption = "Reset", .visible = false, .enabled = false, .tabIndex = 18,
     .acceptFocus = false},
    {.kind = BevelButton, .name = "BevelButton11", .left = 47, .top = 530, .width = 60, .height = 22,
     .locks = Left | Bottom, .caption = "ichi reset", .visible = false, .enabled = false, .tabIndex = 19,
     .acceptFocus = false},
    {.kind = BevelButton, .name = "BevelButton12", .left = 108, .top = 530, .width = 50, .height = 22,
     .locks = Left | Bottom, .caption = "Search", .visible = false, .enabled = false, .tabIndex = 20,
     .acceptFocus = false},
    {.kind = BevelButton, .name = "BevelButton8", .left = 159, .top = 530, .width = 60, .height = 22,
     .locks = Left | Bottom, .caption = "SearchAll", .visible = false, .enabled = false, .tabIndex = 21,
     .acceptFocus = false},
    {.kind = TextField, .name = "TextField4", .left = 224, .top = 530, .width = 55, .height = 22,
     .locks = Left | Bottom, .backColor = 0xFFFFFF, .visible = false, .enabled = false, .tabIndex = 22,
     .accessibleName = "Search text"},
}};
// clang-format on

}  // namespace window1
