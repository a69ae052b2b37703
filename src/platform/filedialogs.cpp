/*
 * Answers each request for a path through the installed replacement or, where that is empty, Qt's
 * own dialog. Both start from one remembered folder, which a chosen path then updates.
 */
#include "platform/filedialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <utility>

namespace platform {

namespace {

FileDialogs& installed() {
    static FileDialogs dialogs;
    return dialogs;
}

// The working folder is read at the first call, not at program start.
QString& lastFolder() {
    static QString folder = QDir::currentPath();
    return folder;
}

// Remembers the folder of a chosen path for the next dialog.
QString remember(const QString& path) {
    // A cancelled dialog gives an empty path, which must not move the folder.
    if (!path.isEmpty())
        lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

}  // namespace

FileDialogs setFileDialogs(FileDialogs dialogs) { return std::exchange(installed(), std::move(dialogs)); }

QString askOpenFile(QWidget* parent, const QString& filter) {
    const auto& open = installed().open;
    return remember(open ? open(parent, lastFolder(), filter)
                         : QFileDialog::getOpenFileName(parent, QString(), lastFolder(), filter));
}

QString askSaveFile(QWidget* parent, const QString& filter, const QString& proposedName) {
    // With /data remembered, a.csv becomes /data/a.csv; an absolute name is kept as it is.
    const QString proposed = QDir(lastFolder()).filePath(proposedName);
    const auto& save = installed().save;
    return remember(save ? save(parent, proposed, filter)
                         : QFileDialog::getSaveFileName(parent, QString(), proposed, filter));
}

}  // namespace platform
