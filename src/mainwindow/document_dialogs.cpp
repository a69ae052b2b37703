/*
 * Moves the main text between the window and disk, one function for each direction. Each asks for
 * a path, makes the transfer and writes the completed status only after it has succeeded, so a
 * failure leaves the earlier status on view. Both run inside platform::guarded under the same
 * message that their own failure box shows.
 */
#include "mainwindow/document_dialogs.h"

#include "app/core/filetypes1.h"
#include "editor/textarea.h"
#include "mainwindow/window1.h"
#include "platform/core/msgbox.h"
#include "platform/filedialogs.h"
#include "platform/guards.h"
#include "text/document_file.h"
#include "text/time_stamp.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace Module1 {

void openhtmls(Window1& w) {
    platform::guarded("Err. opnhtml (modl1).", [&] {
        const QString path = platform::askOpenFile(&w, FileTypes1::documentFilter());
        if (path.isEmpty())
            return;
        // Read into the text as it comes; a read that fails appends nothing.
        if (!w.TextArea1->appendFile(path)) {
            platform::MsgBox(QStringLiteral("Err. opnhtml (modl1)."));
            return;
        }
        w.TextArea1->showEnd();
        w.Label1->setText(QDir::toNativeSeparators(path));
        w.Label2->setText(QStringLiteral("Status : (Open File) Completed. ") + QFileInfo(path).fileName());
    });
}

void savehtmls(Window1& w) {
    platform::guarded("Err. savehtml (modl1).", [&] {
        const QString proposed = QStringLiteral("Bookmarks_") + tm_stamp();
        const QString path = platform::askSaveFile(&w, FileTypes1::documentFilter(), proposed);
        if (path.isEmpty()) {
            w.Label2->setText(QStringLiteral("Status : (Save File) Error404. "));
            return;
        }
        // Written on a thread of its own, the window answering meanwhile.
        bool written = false;
        // The lambda sets written and reads path by reference, so readAside has to return only
        // after the lambda has finished: the test below relies on it. If it never runs, written
        // stays false and counts as a failure.
        w.TextArea1->readAside([&](const QByteArray& bytes) { written = text::writeDocument(path, bytes); });
        if (!written) {
            platform::MsgBox(QStringLiteral("Err. savehtml (modl1)."));
            return;
        }
        w.Label2->setText(QStringLiteral("Status : (Save File) Completed. ") + QFileInfo(path).fileName());
    });
}

}  // namespace Module1
