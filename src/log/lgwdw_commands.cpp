// Copy, Clear and File > "Save as..." on the shown page.

#include "log/lgwdw.h"

#include "app/core/filetypes1.h"
#include "platform/core/msgbox.h"
#include "platform/filedialogs.h"
#include "platform/guards.h"
#include "text/document_file.h"
#include "text/time_stamp.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>

// The shown page's text goes to the clipboard exactly as it was logged.
void lgwdw::BevelButton1_Action(QToolButton*) {
    platform::guarded("Err. (logwdw_btn1).", [this] {
        const LogPage& shown = page(Module1::fcs_lg);
        if (shown.isEmpty())
            return;
        QGuiApplication::clipboard()->setText(QString::fromUtf8(shown.text()));
        TextField1->setText(QStringLiteral("Status : (Copy) Completed. "));
    });
}

// Empties the shown page, and whichever page is shown, both stored texts.
void lgwdw::BevelButton2_Action(QToolButton*) {
    platform::guarded("Err. (logwdw_btn2).", [this] {
        LogPage& shown = page(Module1::fcs_lg);
        if (!shown.isEmpty()) {
            shown.clear();
            shown.setCaret(0);
            TextField1->setText(QStringLiteral("Status : (Clear) Completed. "));
        }
        Module1::Log_hozE.clear();
        Module1::Log_hozN.clear();
    });
}

// Writes the shown page, byte for byte, to a log file chosen in the save
// dialog. The file is replaced only once the whole text is on disk: a write
// that fails leaves an existing file as it was and reports no success.
bool lgwdw::_FileSave_Action() {
    platform::guarded("Err. wLog (svlog).", [this] {
        if (page(Module1::fcs_lg).isEmpty())
            return;
        const QString prefix = Module1::fcs_lg == 1 ? QStringLiteral("Velorin_error_") : QStringLiteral("Velorin_net_");
        const QString proposed = prefix + Module1::tm_stamp() + QStringLiteral(".log");
        const QString path = platform::askSaveFile(this, FileTypes1::documentFilter(), proposed);
        if (path.isEmpty()) {
            TextField1->setText(QStringLiteral("Status : (Save File) Error404. "));
            return;
        }
        // Read again: entries may have come while the dialog was open.
        if (!text::writeDocument(path, page(Module1::fcs_lg).text())) {
            platform::MsgBox(QStringLiteral("Err. wLog (svlog)."));
            return;
        }
        TextField1->setText(QStringLiteral("Status : (Save File) Completed. ") + QFileInfo(path).fileName());
    });
    return false;
}
