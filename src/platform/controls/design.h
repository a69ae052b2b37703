#pragma once
// One row of a window's control table: the design values of one control that
// have a visible effect. A window lists its rows in the order of creation and
// hands them to platform::Form, which builds the controls.
//
// Left and Top are window coordinates (the content area), also for controls
// that lie inside a tab panel, a group box or a frame.

#include <QPixmap>
#include <QRgb>

#include <optional>

class QWidget;

namespace platform {

enum class Kind {
    Canvas,         // platform::Canvas: backdrop picture and a Paint signal
    TabPanel,       // QTabWidget
    Rectangle,      // QFrame: a bordered, filled frame
    Label,          // QLabel
    GroupBox,       // QGroupBox
    BevelButton,    // QToolButton: icon and/or caption
    PushButton,     // QPushButton
    TextField,      // QLineEdit
    CheckBox,       // QCheckBox
    PopupMenu,      // QComboBox, a fixed list
    ComboBox,       // QComboBox, editable
    TextArea,       // the editor's text area, made by the row's maker
    HTMLViewer,     // platform::HtmlViewer
    ProgressBar,    // QProgressBar
    ProgressWheel,  // platform::ProgressWheel
    Timer,          // platform::Timer (no place on the window)
    ListBox,        // platform::ListBox: rows of text, each with a picture
};

// The edges of its parent to which a control keeps its distance.
enum Lock : unsigned { Left = 1, Top = 2, Right = 4, Bottom = 8 };

struct DesignRow {
    Kind kind;
    const char* name;
    const char* parent = "";  // InitialParent: the containing control; "" = the window
    int page = 0;             // TabPanelIndex: page of the enclosing tab panel, from 1
    int left = 0, top = 0, width = 0, height = 0;
    unsigned locks = Left | Top;
    // Caption or Text; a tab panel's pages and a list's rows, separated by CR LF.
    const char* caption = "";
    const char* font = "Consolas";  // design font; kept as named, mapped at run time
    float size = 0;                 // points; 0 = the system's default size
    bool bold = false;
    QRgb textColor = 0x000000;
    std::optional<QRgb> backColor = std::nullopt;  // none: the toolkit's own background
    std::optional<QRgb> borderColor = std::nullopt;
    bool visible = true;
    bool enabled = true;
    int tabIndex = 0;
    bool acceptFocus = true;         // false: a click or Tab never gives it the focus
    QPixmap (*picture)() = nullptr;  // icon of a button, backdrop of a canvas
    int listIndex = 0;               // chosen row of a list
    int maximum = 0;                 // progress bar; 0 = activity without measure
    int period = 0;                  // timer, milliseconds
    bool cancel = false;             // push button pressed by Escape
    bool defaultButton = false;      // push button pressed by Return (and Enter)
    int rowHeight = 0;               // list box; 0 = the toolkit's
    int index = -1;                  // member of a control set (one name, several controls); -1 = none
    bool readOnly = false;           // text field or text area the user cannot change
    bool hideSelection = false;      // text area that shows its selection only while it has the focus
    // Text area that takes the Tab key as text; without it Tab and Shift+Tab
    // move the focus, as they do from every other control.
    bool acceptTabs = false;
    bool scrollbarVertical = false;  // text area with a vertical scroll bar, shown at all times
    int limitText = 0;               // text field: the most characters it holds; 0 = no limit
    // What a control without a caption is, for screen readers and test
    // robots ("Zoom in", "Main text"); nullptr: its caption.
    const char* accessibleName = nullptr;
    // Makes the control where its kind lives in a layer above this one (a
    // text area: the editor's); Form then gives it the row's common values
    // as it gives them to every control. nullptr: Form makes it itself.
    QWidget* (*make)(const DesignRow& row, QWidget* parent) = nullptr;
};

}  // namespace platform
