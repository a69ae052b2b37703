// Files dropped on the viewer load one after another; the status line, the
// address field and the byte size describe each in turn, so at the end they
// tell the last.

#include "viewer/windowbrwsr.h"

#include "app/core/filetypes1.h"
#include "platform/controls/bind.h"
#include "platform/controls/events.h"
#include "platform/controls/progresswheel.h"
#include "platform/guards.h"
#include "text/file_size.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace {

// The file types the page view takes as drops, after dropped text, in the
// order it takes them ("TIFF" twice): pictures, PDF, the preferences type
// (it has no extension, so no file is of it here) and "text" (text files,
// HTML among them).
const QStringList kDropFileTypes = {QStringLiteral("PNGf"), QStringLiteral("JPEG"), QStringLiteral("PDF "),
                                    QStringLiteral("prfs"), QStringLiteral("TIFF"), QStringLiteral("BMPf"),
                                    QStringLiteral("TPIC"), QStringLiteral("PICT"), QStringLiteral("jp2 "),
                                    QStringLiteral("GIFf"), QStringLiteral("TIFF"), QStringLiteral("text")};

}  // namespace

// The page and the window around it take text and files of those types; a
// drop of anything else (a folder, an archive, a web address) is refused.
void WindowBRWSR::takeDropsOn(QWidget* target) {
    const platform::DropKinds kinds{
        .text = true, .file = [](const QString& path) { return FileTypes1::isOfDropTypes(path, kDropFileTypes); }};
    platform::onDrop(target, kinds, platform::whileOpen(this, "Event_DropObject", [this](const QMimeData& obj) {
                         return Event_DropObject(obj);
                     }));
}

// The first item decides: one that carries a file or text starts the loop
// over every item, one with neither (an empty list) loads nothing. Items
// without a file (dropped text, a web address) are not loadable. The drop
// is taken where a file of it loaded.
bool WindowBRWSR::Event_DropObject(const QMimeData& obj) {
    bool taken = false;
    platform::guarded("Err. BRWSR window (html_open).", [&] {
        if (rrnW2) {
            TextField2->setText(QStringLiteral("Status : Err001.  (opendoc/BRWSR)  Another Task is running now."));
            return;
        }
        platform::Hold busy(rrnW2);
        platform::ShowProgressAndWheel display(ProgressBar1, ProgressWheel1, 0, platform::Ending::HideAndPaint);
        TextField2->setText(QStringLiteral("Status : "));
        QStringList files;  // one per item; empty for an item without a file
        for (const QUrl& item : obj.urls())
            files << (item.isLocalFile() ? item.toLocalFile() : QString());
        // (QMimeData::hasText() counts a list of addresses as text too.)
        if (!files.isEmpty() || obj.hasFormat(QStringLiteral("text/plain"))) {
            if (files.isEmpty())
                files << QString();
            for (const QString& path : std::as_const(files))
                taken = dropItem(path) || taken;
        } else {
            TextField2->setText(QStringLiteral("Status : Err000.  (opendoc/BRWSR)  Another Task is running now."));
        }
        repaint();
    });
    return taken;
}

// One item of a drop: a file that exists and is no folder loads, unless it
// cannot be read (a box, byte size 0); anything else is reported by its
// path. Whether it loaded.
bool WindowBRWSR::dropItem(const QString& path) {
    const QFileInfo file(path);
    const QString nativePath = path.isEmpty() ? QString() : QDir::toNativeSeparators(file.absoluteFilePath());
    if (path.isEmpty() || !file.exists() || file.isDir()) {
        TextField2->setText(QStringLiteral("Status : Err.  (opendoc/BRWSR) Unknown file types.") + nativePath);
        TextField3->setText(QStringLiteral("0"));
        return false;
    }
    TextField1->setText(nativePath);
    const std::optional<qint64> size = text::readableFileSize(path);
    if (!size) {
        platform::MsgBox(QStringLiteral("Err. BRWSR window (html_open)."));
        TextField3->setText(QStringLiteral("0"));
        return false;
    }
    drop_html(path);
    TextField3->setText(QString::number(*size));
    TextField2->setText(QStringLiteral("Status : File import completed. ") + file.fileName());
    return true;
}

// Loads one dropped file, with the bar and the wheel up around the request;
// they end hidden, also where the drop as a whole showed them.
void WindowBRWSR::drop_html(const QString& path) {
    platform::guarded("Err. BRWSR window (html_drop).", [&] {
        platform::ShowProgressAndWheel display(ProgressBar1, ProgressWheel1, std::nullopt,
                                               platform::Ending::HideAndPaint);
        if (QFileInfo::exists(path))
            loadInView(path);
    });
}
