// The program's own changes to the shown text made in place, past the
// user's edits: an undone append redone, and the end of the text removed.

#include "editor/quiet_notices.h"
#include "editor/textarea_view.h"

#include <QAccessible>
#include <QScopeGuard>

namespace editor {

void TextView::removeEnd(qint64 position) {
    const qint64 length = SendScintilla(SCI_GETLENGTH) - position;
    tellAccessibleRemoving(position, length);
    const QuietNotices quiet(*this);
    // Read-only keeps the user from changing the text, not the program.
    const bool readOnly = isReadOnly();
    SendScintilla(SCI_SETREADONLY, 0UL);
    m_loading = true;
    const auto loaded = qScopeGuard([this, readOnly] {
        m_loading = false;
        SendScintilla(SCI_SETREADONLY, static_cast<unsigned long>(readOnly));
    });
    m_units.removing(position, length);
    SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(position), long(length));
}

void TextView::appendInPlace(const QByteArray& utf8, const std::function<void()>& follow) {
    const bool told = QAccessible::isActive();
    const qint64 from = SendScintilla(SCI_GETLENGTH);
    {
        // Wrapping a large text line by line as it arrives takes seconds;
        // turned on afterwards, Scintilla wraps the lines in view first.
        const WrapMode wrap = wrapMode();
        setWrapMode(WrapNone);
        // Read-only keeps the user from changing the text, not the program.
        const bool readOnly = isReadOnly();
        SendScintilla(SCI_SETREADONLY, 0UL);
        const auto settle = qScopeGuard([&] {
            SendScintilla(SCI_SETREADONLY, static_cast<unsigned long>(readOnly));
            setWrapMode(wrap);
        });
        {
            m_loading = true;
            const auto loaded = qScopeGuard([this] { m_loading = false; });
            const QuietNotices quiet(*this);
            SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(TextSwap::roomAfter(from, utf8.size())));
            SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
        }
        // Scintilla told nothing of this change: the reader's units follow here.
        m_units.inserting(from, utf8.size());
        follow();
    }
    if (told)
        tellAccessibleInserted(from, utf8.size());
}

}  // namespace editor
