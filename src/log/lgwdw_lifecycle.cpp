// Opening and closing the log window: its stored bounds, the shown page,
// and the page texts that change hands with Module1's stores.

#include "log/lgwdw.h"

#include "app/window_bounds.h"
#include "platform/controls/listbox.h"
#include "platform/guards.h"

#include <optional>
#include <stdexcept>

lgwdw::StoreBounds lgwdw::boundsStore = &Module1::storeBounds;

namespace {

// The stored text becomes the page's, the caret at its end; the store is
// emptied only once the page holds it.
void takeOver(LogPage& page, QByteArray& store) {
    page.setText(store);
    page.setCaret(page.text().size());
    store.clear();
}

// The page's text goes after whatever the store still holds, so nothing
// in either is lost.
void handBack(LogPage& page, QByteArray& store) {
    store += page.text();
    page.clear();
}

}  // namespace

void lgwdw::Event_Open() {
    using namespace Module1;
    platform::guarded("Err. (logwdw_opn).", [this] {
        // Bounds stored on a screen that is gone would open the window out
        // of reach: it then opens at its default place.
        placeBounds(tplo1, lflo1, wdlo1, hglo1, 180, int(sc_wdd - 290));
        // A zero bound is no window: the next opening uses the defaults.
        replaceZeroBounds(tplo1, lflo1, wdlo1, hglo1,
                          {.topOffset = 270, .leftOffset = 290, .width = 541, .height = 276});
        enb_flds(fcs_lg);
        if (fcs_lg != 0 && fcs_lg != 1)  // a page that does not exist has no row
            throw std::out_of_range("no such page");
        ListBox1->setListIndex(int(fcs_lg));
        if (const std::optional<int> size = fn_dfsz == 0 ? 9 : pageSizeOfChoice(fn_dfsz))
            markSize(*size);
    });
    // Whatever failed above, the stored texts come in: the window is open
    // from here on, and the error log writes to its System page.
    platform::guarded("Err. (logwdw_opn).", [this] { takeOver(page(0), Log_hozN); });
    platform::guarded("Err. (logwdw_opn).", [this] { takeOver(page(1), Log_hozE); });
    setSystemLogPage(&page(1));
    newc = false;
}

// Both texts always go back and the window always counts as closed, so no
// entry is lost and no log window reopens by itself.
void lgwdw::Event_Close() {
    using namespace Module1;
    platform::guarded("Err. (logwdw_close).", [this] { handBack(page(0), Log_hozN); });
    platform::guarded("Err. (logwdw_close).", [this] { handBack(page(1), Log_hozE); });
    setSystemLogPage(nullptr);
    platform::guarded("Err. (logwdw_close).", [this] { boundsStore(*this, tplo1, lflo1, wdlo1, hglo1); });
    newc = true;
}
