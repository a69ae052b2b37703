#pragma once
// The modal message box with one text and an OK button.
//
// Every box of the program goes through MsgBox(), which hands the text to the
// current handler. The program installs one that shows a real dialog
// (ShowMessageDialog, in the GUI library); tests install one that records
// the texts. Without a handler the text goes to the warning log, so code
// without a GUI never blocks.

#include <QString>

#include <functional>

namespace platform {

using MsgBoxHandler = std::function<void(const QString& text)>;

void MsgBox(const QString& text);

// Installs the handler and returns the one it replaces.
MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler);

// Shows a modal dialog with the text and OK; returns when it is dismissed.
void ShowMessageDialog(const QString& text);

}  // namespace platform
