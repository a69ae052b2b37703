#pragma once
// The shown text where Scintilla keeps it, read in place: what the text
// area's model reads where the shown text is the bytes themselves.

#include "editor/core/text_model.h"

#include <Qsci/qsciscintillabase.h>

namespace editor {

class ScintillaBuffer final : public ShownBuffer {
public:
    explicit ScintillaBuffer(QsciScintillaBase& view) : m_view(view) {}

    qint64 length() const override { return m_view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH); }
    const char* range(qint64 from, qint64 length) const override {
        return reinterpret_cast<const char*>(m_view.SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER,
                                                                  static_cast<unsigned long>(from), long(length)));
    }
    // Scintilla closes the gap in its buffer for this, a move of the text
    // after the gap where there is one.
    QByteArray whole() const override {
        const qint64 size = length();
        return QByteArray::fromRawData(
            reinterpret_cast<const char*>(m_view.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER)), size);
    }

private:
    QsciScintillaBase& m_view;
};

}  // namespace editor
