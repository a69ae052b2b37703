#pragma once
// The native open and save dialogs, replaceable so that tests answer them
// without a user. Each returns the chosen path, or an empty string when the
// user cancelled.
//
// The native dialogs start in the folder last used in this run (the working
// folder the first time), so a user working through a folder of exports
// need not find it again for each file.

#include <QString>

#include <functional>

class QWidget;

namespace platform {

// open starts in a folder; save proposes a path (the folder and a name).
struct FileDialogs {
    std::function<QString(QWidget* parent, const QString& folder, const QString& filter)> open;
    std::function<QString(QWidget* parent, const QString& proposedPath, const QString& filter)> save;
};

// Installs the dialogs and returns the ones they replace; empty members
// stand for the native dialogs.
FileDialogs setFileDialogs(FileDialogs dialogs);

// Asks the installed dialog.
QString askOpenFile(QWidget* parent, const QString& filter);
QString askSaveFile(QWidget* parent, const QString& filter, const QString& proposedName);

}  // namespace platform
