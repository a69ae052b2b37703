/*
 * Appends each message to a memory buffer while newc is set and otherwise to the registered page,
 * emptying whichever one passes zlsz bytes.
 */
#include "app/core/errorlog.h"

#include "app/core/module1.h"
#include "platform/core/msgbox.h"

namespace Module1 {

namespace {
SystemLogPage* openPage = nullptr;
}  // namespace

void setSystemLogPage(SystemLogPage* page) { openPage = page; }

void log_errw(const QByteArray& message) {
    const QByteArray entry = message + log_kaig;
    if (newc) {
        Log_hozE += entry;
        // Tested after appending, so a size of exactly zlsz is kept.
        if (Log_hozE.size() > zlsz)
            Log_hozE.clear();
        return;
    }
    if (!openPage) {  // the flag says open, but no window holds the page
        platform::MsgBox(QStringLiteral("Err. logerr (modl1)."));
        return;
    }
    openPage->append(entry);
    if (openPage->text().size() > zlsz)
        openPage->clear();
}

}  // namespace Module1
