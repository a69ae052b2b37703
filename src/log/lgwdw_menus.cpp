// The log window's side of the shared menu bar: the eleven commands it
// handles and the items it enables while it is in front.

#include "log/lgwdw.h"

#include "app/mainmenubar.h"
#include "platform/controls/textarea.h"
#include "platform/guards.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include <stdexcept>
#include <string>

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
    // clang-format off
    static constexpr struct {
        const char* item;
        void (*field)(QLineEdit&);
    } kCommands[] = {
        {"EditUndo", [](QLineEdit& f) { f.undo(); }},
        {"EditCut", [](QLineEdit& f) { f.cut(); }},
        {"EditCopy", [](QLineEdit& f) { f.copy(); }},
        {"EditPaste", [](QLineEdit& f) { f.paste(); }},
        {"EditClear", [](QLineEdit& f) { if (f.hasSelectedText()) f.del(); }},
    };
    // clang-format on
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return false;
    for (const auto& command : kCommands) {
        if (itemName != QLatin1String(command.item))
            continue;
        if (auto* field = qobject_cast<QLineEdit*>(focus)) {
            command.field(*field);
            return true;
        }
        for (int index : {0, 1}) {
            if (focus == EditField1(index)) {
                if (itemName == QLatin1String("EditCopy"))
                    EditField1(index)->copy();
                return true;
            }
        }
    }
    return false;
}

void lgwdw::Event_EnableMenuItems() {
    platform::guarded("Err. (logwdw_menuitems).", [] {
        for (const char* name : {"FileClose", "FileSave", "EditSelectAll", "FontMenu", "fsize9", "fsize10", "fsize11",
                                 "fsize12", "fsize14", "fsize18"})
            menuItem(name)->setEnabled(true);
    });
}

QAction* lgwdw::menuItem(const char* name) {
    QAction* item = MainMenuBar::instance()->item(QLatin1String(name));
    if (!item)
        throw std::logic_error(std::string("no menu item ") + name);
    return item;
}

bool lgwdw::_FileClose_Action() {
    close();
    return true;
}

// Choosing the Font menu or its "Font Size" item itself counts as handled.
bool lgwdw::_FontSize_Action(int) { return true; }
bool lgwdw::_FontMenu_Action() { return true; }
