// The main window's side of the shared menu bar: the File commands, the text
// size of the main text, and the Edit commands on the focused text control.

#include "mainwindow/window1.h"
#include "platform/guards.h"

#include "app/core/module1.h"
#include "app/mainmenubar.h"
#include "editor/textarea.h"
#include "mainwindow/document_dialogs.h"
#include "platform/controls/edit_commands.h"
#include "platform/controls/fonts.h"
#include "platform/controls/htmlviewer.h"
#include "platform/controls/progresswheel.h"

#include <QAction>

namespace {

// The Font > "Font Size" items and the size each stands for.
struct SizeItem {
    const char* name;
    int size;
};
constexpr SizeItem kSizeItems[] = {
    {"fsize9", 9}, {"fsize10", 10}, {"fsize11", 11}, {"fsize12", 12}, {"fsize14", 14}, {"fsize18", 18},
};

}  // namespace

bool Window1::handleMenu(const QString& itemName, int itemIndex) {
    static const platform::MenuHandlers<Window1> handlers{
        {"FileOpen", &Window1::_FileOpen_Action},   {"FileSave", &Window1::_FileSave_Action},
        {"FileClose", &Window1::_FileClose_Action}, {"EditSelectAll", &Window1::_EditSelectAll_Action},
        {"FontMenu", &Window1::_FontMenu_Action},   {"FontSize", &Window1::_FontSize_Action},
        {"fsize10", &Window1::_fsize10_Action},     {"fsize11", &Window1::_fsize11_Action},
        {"fsize12", &Window1::_fsize12_Action},     {"fsize14", &Window1::_fsize14_Action},
        {"fsize18", &Window1::_fsize18_Action},     {"fsize9", &Window1::_fsize9_Action},
    };
    // The other Edit commands act on the focused text control.
    return handlers.dispatch(*this, itemName, itemIndex) || editFocused(itemName);
}

void Window1::Event_EnableMenuItems() {
    platform::guarded("Err. MainWindow (menu).", [this] {
        MainMenuBar::itemIn(*this, "FileOpen").setEnabled(true);
        MainMenuBar::itemIn(*this, "FontMenu").setEnabled(true);
    });
}

// Appends a chosen file's whole text to the main text.
bool Window1::_FileOpen_Action() {
    return platform::guarded("Err. open file (menu).", [this] {
        const auto busy = Module1::rrn.take();
        if (!busy)
            return;
        platform::ShowWhile wheel(ProgressWheel1);
        Module1::openhtmls(*this);
    });
}

bool Window1::_FileSave_Action() {
    if (TextArea1->byteLength() == 0)
        return true;
    return platform::guarded("Err. save file (menu).", [this] {
        const auto busy = Module1::rrn.take();
        if (!busy)
            return;
        platform::ShowWhile wheel(ProgressWheel1);
        Module1::savehtmls(*this);
    });
}

bool Window1::_FileClose_Action() {
    close();
    return true;
}

// Select All selects the whole text of the focused text control, and the
// main text when no text control has the focus.
bool Window1::_EditSelectAll_Action() {
    if (!editFocused(QStringLiteral("EditSelectAll")))
        TextArea1->perform(platform::EditCommand::SelectAll);
    return true;
}

// Choosing the Font menu or its "Font Size" item itself counts as handled.
bool Window1::_FontMenu_Action() { return true; }
bool Window1::_FontSize_Action(int) { return true; }

bool Window1::_fsize9_Action() {
    chg_f_size(9);
    return true;
}
bool Window1::_fsize10_Action() {
    chg_f_size(10);
    return true;
}
bool Window1::_fsize11_Action() {
    chg_f_size(11);
    return true;
}
bool Window1::_fsize12_Action() {
    chg_f_size(12);
    return true;
}
bool Window1::_fsize14_Action() {
    chg_f_size(14);
    return true;
}
bool Window1::_fsize18_Action() {
    chg_f_size(18);
    return true;
}

// Sets the size of the main text and checks the size item that stands for
// it (none when no item does), so the mark always tells the size shown. The
// size lives only in this window: the stored choice stays as it is.
void Window1::chg_f_size(int size) {
    platform::setTextSize(TextArea1, size);
    for (const SizeItem& item : kSizeItems) {
        QAction& action = MainMenuBar::itemIn(*this, item.name);
        action.setCheckable(true);
        action.setChecked(item.size == size);
    }
}

// Performs an Edit command on the focused text control of this window.
// False when the item is no Edit command or no text control has the focus.
// Nothing writes the main text while another task runs on it.
bool Window1::editFocused(const QString& itemName) {
    const std::optional<platform::FocusedEdit> edit = platform::focusedEdit(*this, itemName);
    if (!edit)
        return false;
    if (platform::performOnField(*edit))
        return true;
    const auto [command, focus] = *edit;
    if (focus == TextArea1 || TextArea1->isAncestorOf(focus)) {
        if (!(platform::changesText(command) && Module1::rrn))
            TextArea1->perform(command);
        return true;
    }
    if (HTMLview->isAncestorOf(focus) || focus == HTMLview) {
        platform::perform(command, *HTMLview->page());
        return true;
    }
    return false;
}
