#pragma once
// The Edit menu's commands as each kind of text control performs them: a
// text field, a text area and a page view. A window hands a command to its
// focused control through these; what it allows there is the window's.

#include <optional>

class QLineEdit;
class QString;
class QsciScintilla;
class QWebEnginePage;

namespace platform {

enum class EditCommand { Undo, Cut, Copy, Paste, Clear, SelectAll };

// The command an Edit menu item stands for ("EditCopy"), if any.
std::optional<EditCommand> editCommand(const QString& itemName);

// True for the commands that change the text.
bool changesText(EditCommand command);

void perform(EditCommand command, QLineEdit& field);
void perform(EditCommand command, QsciScintilla& area);

// A page has no Undo and nothing of its own to clear: false for those.
bool perform(EditCommand command, QWebEnginePage& page);

}  // namespace platform
