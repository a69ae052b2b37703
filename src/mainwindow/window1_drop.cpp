// Files and text dropped on the main text area become the main text.

#include "mainwindow/window1.h"
#include "platform/guards.h"

#include "app/core/encode_syurui.h"
#include "app/core/errorlog.h"
#include "app/core/module1.h"
#include "editor/textarea.h"
#include "platform/controls/progresswheel.h"
#include "platform/core/mime_text.h"
#include "text/document_file.h"
#include "text/encodings.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <stdexcept>
#include <utility>

namespace {

void log(const QString& entry) {
    if (Module1::c_lg)
        Module1::log_errw(entry.toUtf8());
}

// An item that is no readable file: a folder, a FIFO or device, a file gone,
// a web address.
void reportUnknown(Window1& w, const QString& name) {
    platform::MsgBox(QStringLiteral("Err.  (opendoc/w1text) Unknown file types."));
    const QString named = name.isEmpty() ? QString() : QStringLiteral("(%1)").arg(name);
    log(QStringLiteral("Err.  (opendoc/w1textdrop) Unknown file types.") + named);
    w.Label2->setText(QStringLiteral("Status : (Drop Files) Unknown file types. ") + named);
}

// The drop's refusal while another task runs, logged as logEntry.
void reportBusy(Window1& w, const char* logEntry) {
    platform::MsgBox(QStringLiteral("Err.  (opendoc/app)  another task is running now."));
    w.Label2->setText(QStringLiteral("Status : (Drop Files) another task is running now. "));
    log(QString::fromLatin1(logEntry));
}

// Each file read replaces the main text, so the last one read remains;
// read is set once one has.
void dropFiles(Window1& w, editor::TextArea* area, const QList<QUrl>& items, bool& read) {
    platform::ShowProgress progress(w.ProgressBar1);
    for (const QUrl& item : items) {
        const QFileInfo file(QDir::cleanPath(item.toLocalFile()));
        // Only a regular file is read: a FIFO would wait for a writer and a
        // device such as /dev/zero would never end.
        if (!item.isLocalFile() || !file.exists() || !file.isFile()) {
            reportUnknown(w, item.isLocalFile() ? file.fileName() : item.toString());
            continue;
        }
        QString error;
        const std::optional<QByteArray> bytes = text::readDocument(file.filePath(), &error);
        if (!bytes)
            throw std::runtime_error(error.toStdString());
        text::LabelledText labelled = Module1::encode_syurui(*bytes);
        area->setBytes(std::move(labelled.bytes), labelled.row);
        read = true;
        w.Label1->setText(QDir::toNativeSeparators(file.absoluteFilePath()));
        w.Label2->setText(QStringLiteral("Status : (Drop Files) Completed. (%1)").arg(file.fileName()));
    }
}

void dropText(Window1& w, editor::TextArea* area, const QByteArray& dropped) {
    text::LabelledText labelled = Module1::encode_syurui(text::wellFormedUtf8(dropped));
    area->setBytes(std::move(labelled.bytes), labelled.row);
    w.Label2->setText(QStringLiteral("Status : (Drop Files)  TEXT import completed"));
}

}  // namespace

// Dropped files are read whole, their bytes as they are, and labelled with
// the chosen encoding; dropped text likewise. The main text changes only
// when something was read: a drop of folders or missing files alone leaves
// the document as it was, and is not taken (nor one refused as busy, one
// whose text came empty, or one that failed before anything was read).
bool Window1::TextArea1_DropObject(editor::TextArea* area, const QMimeData& obj) {
    bool taken = false;
    platform::guarded("Err. main window (drop).", [&] {
        platform::ShowWhile wheel(ProgressWheel1);
        const auto busy = Module1::rrn.take();
        if (!busy) {
            reportBusy(*this, "Err001.  (opendoc/w1text)  Another Task is running now.");
            return;
        }
        Module1::tochuu = 0;
        Label2->setText(QStringLiteral("Status : "));
        // A web link dragged from a browser carries its address as text.
        const QList<QUrl> items = obj.urls();
        const bool text = obj.hasFormat(QStringLiteral("text/plain"));
        if (!items.isEmpty() && (items.constFirst().isLocalFile() || !text)) {
            dropFiles(*this, area, items, taken);
        } else if (const QByteArray dropped = text ? platform::mimeUtf8(obj) : QByteArray(); !dropped.isEmpty()) {
            dropText(*this, area, dropped);
            taken = true;
        } else {
            // Neither files nor text, told as the refusal is. So is text that
            // came to nothing: a source that quits as soon as its drag ends
            // takes its text with it, and the main text must not go for it.
            reportBusy(*this, "Err000.  (opendoc/w1text)  Another Task is running now.");
        }
        area->repaint();
    });
    return taken;
}
