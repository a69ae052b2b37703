// The viewer's side of the shared menu bar: File > "Open File..." and
// "Close Window", the Font menu it switches off, and the Edit commands on
// the focused control.

#include "viewer/windowbrwsr.h"

#include "app/mainmenubar.h"
#include "platform/controls/edit_commands.h"
#include "platform/controls/htmlviewer.h"
#include "platform/guards.h"

#include <QAction>

bool WindowBRWSR::handleMenu(const QString& itemName, int itemIndex) {
    static const platform::MenuHandlers<WindowBRWSR> handlers{
        {"FileOpen", &WindowBRWSR::_FileOpen_Action},
        {"FileClose", &WindowBRWSR::_FileClose_Action},
        {"FontMenu", &WindowBRWSR::_FontMenu_Action},
    };
    // File > "Quit" is not the viewer's: it goes on to the application,
    // which quits as from any other window.
    return handlers.dispatch(*this, itemName, itemIndex) || editFocused(itemName);
}

// The same states whatever the viewer shows or does: its own Font menu is
// off, the other windows' stay as they set them.
void WindowBRWSR::Event_EnableMenuItems() {
    platform::guarded("Err. MainWindow (menu).", [this] {
        MainMenuBar::itemIn(*this, "FileClose").setEnabled(true);
        MainMenuBar::itemIn(*this, "FileOpen").setEnabled(true);
        MainMenuBar::itemIn(*this, "FontMenu").setEnabled(false);
    });
}

bool WindowBRWSR::_FileOpen_Action() {
    platform::guarded("Err. (BRWSHTML_openbtn).", [this] { openHtmlFile(); });
    return true;
}

bool WindowBRWSR::_FileClose_Action() {
    close();
    return true;
}

// The Font menu's own item counts as handled.
bool WindowBRWSR::_FontMenu_Action() { return true; }

// Performs an Edit command on the focused text field, or on the page where
// the page view has the focus and shows a page. False when the item is no
// Edit command for it or nothing fitting has the focus.
bool WindowBRWSR::editFocused(const QString& itemName) {
    const std::optional<platform::FocusedEdit> edit = platform::focusedEdit(*this, itemName);
    if (!edit)
        return false;
    if (platform::performOnField(*edit))
        return true;
    if (edit->focus != HTMLViewer1 && !HTMLViewer1->isAncestorOf(edit->focus))
        return false;
    return !HTMLViewer1->url().isEmpty() && platform::perform(edit->command, *HTMLViewer1->page());
}
