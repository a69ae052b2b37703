// The page list and the shown page: choosing a page, showing it, and
// Edit > "Select All" on it.

#include "log/lgwdw.h"

#include "editor/textarea.h"
#include "platform/controls/listbox.h"
#include "platform/guards.h"

#include <QLineEdit>

// A row chosen in the list becomes the shown page; a selection cleared
// leaves the shown page as it is.
void lgwdw::ListBox1_Change(platform::ListBox* list) {
    platform::guarded("Err. wLog (row_chg).", [this, list] {
        const int index = list->listIndex();
        const int count = list->selCount();
        if ((index == 0 || index == 1) && count != 0) {
            Module1::fcs_lg = index;
            enb_flds(index);
        }
    });
}

void lgwdw::enb_flds(Module1::Integer n) {
    platform::guarded("Err. (logwdw_chgfields).", [this, n] {
        for (int index : {0, 1})
            EditField1(index)->setVisible(index == n);
        TextField2->setText(n == 0 ? QStringLiteral(" Network-Connect") : QStringLiteral(" System"));
    });
}

// Selects the whole shown page, also an empty one, and gives it the focus.
bool lgwdw::_EditSelectAll_Action() {
    platform::guarded("Err. (logwdw_menu).", [this] {
        EditField1(Module1::fcs_lg)->setFocus();
        page(Module1::fcs_lg).select(0, page(Module1::fcs_lg).text().size());
    });
    return false;
}
