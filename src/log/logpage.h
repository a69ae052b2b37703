#pragma once
// One page of the log window: the logged bytes and the read-only text area
// that shows them.
//
// The bytes are the page. Copy, "Save as..." and the closing window hand on
// exactly what was logged, each entry's terminator included; the area only
// shows it. Positions the program gives in bytes (the caret, a selection)
// become positions of the shown text, clamped to the text's end, so a
// selection of the whole byte length selects the whole page.

#include "app/core/errorlog.h"

#include <QByteArray>

namespace editor {
class TextArea;
}

class LogPage final : public Module1::SystemLogPage {
public:
    explicit LogPage(editor::TextArea* view) : m_view(view) {}

    editor::TextArea* view() const { return m_view; }

    QByteArray text() const override { return m_bytes; }
    bool isEmpty() const { return m_bytes.isEmpty(); }

    // Replaces the whole text; the caret goes to its start.
    void setText(const QByteArray& bytes);
    // Adds the entry at the end and puts the caret after it, in view.
    void append(const QByteArray& entry) override;
    void clear() override { setText({}); }

    // Selects length bytes from start (the caret at the selection's end).
    void select(qint64 start, qint64 length);
    void setCaret(qint64 position) { select(position, 0); }

private:
    qint64 boundaryAt(qint64 byteOffset) const;

    QByteArray m_bytes;
    editor::TextArea* m_view;
};
