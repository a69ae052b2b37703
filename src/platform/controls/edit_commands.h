#pragma once
// The Edit menu's commands as each kind of text control performs them: a
// text field, a text area and a page view. A window hands a command to its
// focused control through these; what it allows there is the window's.

#include <optional>

class QLineEdit;
class QString;
class QWidget;
class QWebEnginePage;

namespace platform {

enum class EditCommand { Undo, Cut, Copy, Paste, Clear, SelectAll };

// The command an Edit menu item stands for ("EditCopy"), if any.
std::optional<EditCommand> editCommand(const QString& itemName);

// True for the commands that change the text.
bool changesText(EditCommand command);

void perform(EditCommand command, QLineEdit& field);

// A page has no Undo and nothing of its own to clear: false for those.
bool perform(EditCommand command, QWebEnginePage& page);

// An Edit menu item on its way to the control of a window that has the
// focus: a control that takes the focus through a focus proxy (a text area
// through its view) is the one named. None where the item is no Edit
// command or the focus is outside the window.
struct FocusedEdit {
    EditCommand command;
    QWidget* focus;
};
std::optional<FocusedEdit> focusedEdit(const QWidget& window, const QString& itemName);

// Every window lets a focused text field take each command: performs it
// there and returns true, or returns false where the focus is no field.
bool performOnField(const FocusedEdit& edit);

}  // namespace platform
