/*
 * Maps Edit menu item names to commands and carries them out on line edits and web pages. What
 * differs per command stands in one table: its item name, whether it changes text and its page
 * action. focusedEdit pairs an item's command with the focused control; the result can go to
 * performOnField, whose false leaves any other control to the caller.
 */
#include "platform/controls/edit_commands.h"

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QWebEnginePage>

namespace platform {

namespace {

// Rows must stand in the order of EditCommand, because rowOf uses the command's value as index:
// Copy is 2 and reads the third row.
struct Row {
    const char* item;
    EditCommand command;
    bool changesText;
    QWebEnginePage::WebAction page;
};

// clang-format off
constexpr Row kRows[] = {
    {"EditUndo", EditCommand::Undo, true, QWebEnginePage::NoWebAction},
    {"EditCut", EditCommand::Cut, true, QWebEnginePage::Cut},
    {"EditCopy", EditCommand::Copy, false, QWebEnginePage::Copy},
    {"EditPaste", EditCommand::Paste, true, QWebEnginePage::Paste},
    {"EditClear", EditCommand::Clear, true, QWebEnginePage::NoWebAction},
    {"EditSelectAll", EditCommand::SelectAll, false, QWebEnginePage::SelectAll},
};
// clang-format on

const Row& rowOf(EditCommand command) { return kRows[static_cast<int>(command)]; }

}  // namespace

std::optional<EditCommand> editCommand(const QString& itemName) {
    for (const Row& row : kRows) {
        if (itemName == QLatin1String(row.item))
            return row.command;
    }
    return std::nullopt;
}

bool changesText(EditCommand command) { return rowOf(command).changesText; }

void perform(EditCommand command, QLineEdit& field) {
    switch (command) {
    case EditCommand::Undo:
        field.undo();
        break;
    case EditCommand::Cut:
        field.cut();
        break;
    case EditCommand::Copy:
        field.copy();
        break;
    case EditCommand::Paste:
        field.paste();
        break;
    // Without a selection del() would delete the character after the cursor, so Clear then does
    // nothing.
    case EditCommand::Clear:
        if (field.hasSelectedText())
            field.del();
        break;
    case EditCommand::SelectAll:
        field.selectAll();
        break;
    }
}

bool perform(EditCommand command, QWebEnginePage& page) {
    const QWebEnginePage::WebAction action = rowOf(command).page;
    if (action == QWebEnginePage::NoWebAction)
        return false;
    page.triggerAction(action);
    return true;
}

std::optional<FocusedEdit> focusedEdit(const QWidget& window, const QString& itemName) {
    const std::optional<EditCommand> command = editCommand(itemName);
    QWidget* focus = QApplication::focusWidget();
    if (!command || !focus || focus->window() != &window)
        return std::nullopt;
    // Climbs from a focused view to the parent that names it as focus proxy. A line edit stays as
    // it is, even inside an editable combo box, so that performOnField still recognises it.
    if (QWidget* parent = focus->parentWidget();
        parent && parent->focusProxy() == focus && !qobject_cast<QLineEdit*>(focus))
        focus = parent;
    return FocusedEdit{*command, focus};
}

bool performOnField(const FocusedEdit& edit) {
    auto* field = qobject_cast<QLineEdit*>(edit.focus);
    if (field)
        perform(edit.command, *field);
    return field;
}

}  // namespace platform
