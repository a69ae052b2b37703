// The log window's side of the shared menu bar: the eleven commands it
// handles and the items it enables while it is in front.

#include "log/lgwdw.h"

#include "app/mainmenubar.h"
#include "editor/textarea.h"
#include "platform/controls/edit_commands.h"
#include "platform/guards.h"

#include <QAction>

bool lgwdw::handleMenu(const QString& itemName, int itemIndex) {
    static const platform::MenuHandlers<lgwdw> handlers{
        {"FileClose", &lgwdw::_FileClose_Action}, {"EditSelectAll", &lgwdw::_EditSelectAll_Action},
        {"fsize9", &lgwdw::_fsize9_Action},       {"fsize10", &lgwdw::_fsize10_Action},
        {"fsize12", &lgwdw::_fsize12_Action},     {"fsize14", &lgwdw::_fsize14_Action},
        {"fsize18", &lgwdw::_fsize18_Action},     {"FileSave", &lgwdw::_FileSave_Action},
        {"fsize11", &lgwdw::_fsize11_Action},     {"FontSize", &lgwdw::_FontSize_Action},
        {"FontMenu", &lgwdw::_FontMenu_Action},
    };
    return handlers.dispatch(*this, itemName, itemIndex) || editFocused(itemName);
}

// The Edit commands the window leaves to its text controls, as a text
// control performs them when it has the focus: the fields take all five,
// the read-only pages only Copy of their selection.
bool lgwdw::editFocused(const QString& itemName) {
    const std::optional<platform::FocusedEdit> edit = platform::focusedEdit(*this, itemName);
    // Select All is the window's own command.
    if (!edit || edit->command == platform::EditCommand::SelectAll)
        return false;
    if (platform::performOnField(*edit))
        return true;
    for (int index : {0, 1}) {
        if (edit->focus == EditField1(index)) {
            if (edit->command == platform::EditCommand::Copy)
                EditField1(index)->perform(edit->command);
            return true;
        }
    }
    return false;
}

void lgwdw::Event_EnableMenuItems() {
    platform::guarded("Err. (logwdw_menuitems).", [this] {
        for (const char* name : {"FileClose", "FileSave", "EditSelectAll", "FontMenu", "fsize9", "fsize10", "fsize11",
                                 "fsize12", "fsize14", "fsize18"})
            MainMenuBar::itemIn(*this, name).setEnabled(true);
    });
}

bool lgwdw::_FileClose_Action() {
    close();
    return true;
}

// Choosing the Font menu or its "Font Size" item itself counts as handled.
bool lgwdw::_FontSize_Action(int) { return true; }
bool lgwdw::_FontMenu_Action() { return true; }
