#include "mainwindow/document_dialogs.h"

#include "app/core/filetypes1.h"
#include "mainwindow/window1.h"
#include "platform/controls/textarea.h"
#include "platform/core/msgbox.h"
#include "text/document_file.h"
#include "text/time_stamp.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <utility>

namespace text {

namespace {

DocumentDialogs nativeDialogs() {
    return {
        [](QWidget* parent, const QString& filter) {
            return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
        },
        [](QWidget* parent, const QString& filter, const QString& proposedName) {
            return QFileDialog::getSaveFileName(parent, QString(), proposedName, filter);
        },
    };
}

DocumentDialogs& dialogs() {
    static DocumentDialogs installed = nativeDialogs();
    return installed;
}

}  // namespace

DocumentDialogs setDocumentDialogs(DocumentDialogs replacement) {
    return std::exchange(dialogs(), std::move(replacement));
}

const DocumentDialogs& documentDialogs() { return dialogs(); }

QString documentFilter() {
    QStringList filters = FileTypes1::nameFilters(QStringLiteral("TEXT"));
    filters.append(QFileDialog::tr("All files (*)"));
    return filters.join(QStringLiteral(";;"));
}

}  // namespace text

namespace Module1 {

void openhtmls() {
    try {
        Window1& w = *Window1::instance();
        const QString path = text::dialogs().open(&w, text::documentFilter());
        if (path.isEmpty())
            return;
        const std::optional<QByteArray> bytes = text::readDocument(path);
        if (!bytes) {
            platform::MsgBox(QStringLiteral("Err. opnhtml (modl1)."));
            return;
        }
        w.TextArea1->appendBytes(*bytes);
        w.TextArea1->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(w.TextArea1->length()));
        w.Label1->setText(QDir::toNativeSeparators(path));
        w.Label2->setText(QStringLiteral("Status : (Open File) Completed. ") + QFileInfo(path).fileName());
    } catch (...) {
        platform::MsgBox(QStringLiteral("Err. opnhtml (modl1)."));
    }
}

void savehtmls() {
    try {
        Window1& w = *Window1::instance();
        const QString proposed = QStringLiteral("Bookmarks_") + tm_stamp();
        const QString path = text::dialogs().save(&w, text::documentFilter(), proposed);
        if (path.isEmpty()) {
            w.Label2->setText(QStringLiteral("Status : (Save File) Error404. "));
            return;
        }
        if (!text::writeDocument(path, w.TextArea1->bytes())) {
            platform::MsgBox(QStringLiteral("Err. savehtml (modl1)."));
            return;
        }
        w.Label2->setText(QStringLiteral("Status : (Save File) Completed. ") + QFileInfo(path).fileName());
    } catch (...) {
        platform::MsgBox(QStringLiteral("Err. savehtml (modl1)."));
    }
}

}  // namespace Module1
