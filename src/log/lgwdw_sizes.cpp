// The text size of the two pages: the Font Size commands and the check mark
// that tells the size of the pages.
//
// The log window marks its pages' size on the six Font Size items of its own
// menus when a size is chosen in it and each time it becomes the active
// window, and never stores the size.

#include "log/lgwdw.h"

#include "app/mainmenubar.h"
#include "editor/textarea.h"
#include "platform/controls/fonts.h"
#include "platform/guards.h"

#include <QAction>

#include <cmath>

namespace {

// The Font > "Font Size" items and the size each stands for.
struct SizeItem {
    const char* name;
    int size;
};
constexpr SizeItem kSizeItems[] = {
    {"fsize9", 9}, {"fsize10", 10}, {"fsize11", 11}, {"fsize12", 12}, {"fsize14", 14}, {"fsize18", 18},
};

const SizeItem* itemOfSize(int size) {
    for (const SizeItem& item : kSizeItems) {
        if (item.size == size)
            return &item;
    }
    return nullptr;
}

}  // namespace

std::optional<int> lgwdw::pageSizeOfChoice(Module1::Integer choice) {
    static constexpr int kSizes[] = {9, 10, 12, 14, 18};
    if (choice < 1 || choice > 5)
        return std::nullopt;
    return kSizes[choice - 1];
}

QAction* lgwdw::sizeItem(const char* name) {
    QAction& item = MainMenuBar::itemIn(*this, name);
    item.setCheckable(true);
    return &item;
}

bool lgwdw::_fsize9_Action() { return chooseSize(9); }
bool lgwdw::_fsize10_Action() { return chooseSize(10); }
bool lgwdw::_fsize11_Action() { return chooseSize(11); }
bool lgwdw::_fsize12_Action() { return chooseSize(12); }
bool lgwdw::_fsize14_Action() { return chooseSize(14); }
bool lgwdw::_fsize18_Action() { return chooseSize(18); }

// The size comes first: when it cannot be set, the marks stay as they were.
bool lgwdw::chooseSize(int size) {
    platform::guarded("Err. (logwdw_menu).", [this, size] {
        chg_f_size(size);
        for (const SizeItem& item : kSizeItems)
            sizeItem(item.name)->setChecked(item.size == size);
    });
    return false;
}

// The shown page is hidden while its size changes and then shown again; the
// other page stays hidden. A page that had the keyboard focus keeps it.
void lgwdw::chg_f_size(int size) {
    editor::TextArea* focused = nullptr;
    for (int index : {0, 1}) {
        if (EditField1(index)->hasFocus())
            focused = EditField1(index);
        EditField1(index)->setVisible(false);
        platform::setTextSize(EditField1(index), size);
    }
    EditField1(Module1::fcs_lg)->setVisible(true);
    if (focused && focused->isVisible())
        focused->setFocus();
}

void lgwdw::f_sze_of() {
    for (const SizeItem& item : kSizeItems)
        sizeItem(item.name)->setChecked(false);
}

void lgwdw::markSize(int size) {
    const SizeItem* item = itemOfSize(size);
    if (!item || sizeItem(item->name)->isChecked())
        return;
    f_sze_of();
    sizeItem(item->name)->setChecked(true);
}

// Coming to the front, the window marks the size of its pages.
void lgwdw::Event_Activate() {
    platform::guarded("Err. (logwdw_activate).",
                      [this] { markSize(int(std::trunc(platform::textSize(EditField1(Module1::fcs_lg))))); });
}
