#include "editor/scintilla_document.h"

#include <Qsci/qsciscintillabase.h>

#include <utility>

namespace editor {

const long ScintillaDocument::kOptions =
    QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE | QsciScintillaBase::SC_DOCUMENTOPTION_TEXT_LARGE;

ScintillaDocument::ScintillaDocument(ScintillaDocument&& other) noexcept
    : m_document(std::exchange(other.m_document, nullptr)), m_via(other.m_via) {}

ScintillaDocument& ScintillaDocument::operator=(ScintillaDocument&& other) noexcept {
    if (this != &other) {
        reset();
        m_document = std::exchange(other.m_document, nullptr);
        m_via = other.m_via;
    }
    return *this;
}

void ScintillaDocument::reset() noexcept {
    if (void* document = std::exchange(m_document, nullptr))
        m_via->SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
}

}  // namespace editor
