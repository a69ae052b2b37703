/*
 * Picks the options a document is made with from its expected size, and passes on or releases the
 * one reference held. A null handle means nothing is held, so a moved-from object releases
 * nothing.
 */
#include "editor/scintilla_document.h"

#include <Qsci/qsciscintillabase.h>

#include <limits>
#include <utility>

namespace editor {

static_assert(ScintillaDocument::kBounds.largeFrom < ScintillaDocument::kBounds.smallHolds - (qint64{256} << 20),
              "a document made without the option leaves room for the user's edits");

long ScintillaDocument::optionsFor(qint64 bytes) {
    // kUnknown is -1 and would compare as small, so it is tested by itself.
    const long large =
        bytes == kUnknown || bytes >= largeFrom.load() ? QsciScintillaBase::SC_DOCUMENTOPTION_TEXT_LARGE : 0;
    return QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE | large;
}

qint64 ScintillaDocument::holds(long options) {
    return options & QsciScintillaBase::SC_DOCUMENTOPTION_TEXT_LARGE ? std::numeric_limits<qint64>::max()
                                                                     : smallHolds.load();
}

ScintillaDocument::ScintillaDocument(ScintillaDocument&& other) noexcept
    : m_document(std::exchange(other.m_document, nullptr)), m_via(other.m_via) {}

ScintillaDocument& ScintillaDocument::operator=(ScintillaDocument&& other) noexcept {
    // Without this test, assigning an object to itself would release the document it is to keep.
    if (this != &other) {
        reset();
        m_document = std::exchange(other.m_document, nullptr);
        m_via = other.m_via;
    }
    return *this;
}

void ScintillaDocument::reset() noexcept {
    // The handle is cleared before the message, so a second reset() does nothing; m_via is used
    // only while a document is held.
    if (void* document = std::exchange(m_document, nullptr))
        m_via->SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
}

}  // namespace editor
