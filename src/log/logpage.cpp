#include "log/logpage.h"

#include "editor/textarea.h"

#include <algorithm>

void LogPage::setText(const QByteArray& bytes) {
    m_view->setBytes(bytes, m_view->label());
    m_bytes = bytes;
    setCaret(0);
}

void LogPage::append(const QByteArray& entry) {
    m_view->appendBytes(entry);
    m_bytes += entry;
    setCaret(m_bytes.size());
}

void LogPage::select(qint64 start, qint64 length) {
    const qint64 anchor = boundaryAt(start);
    const qint64 caret = boundaryAt(start + std::max<qint64>(length, 0));
    m_view->selectBytes({anchor, caret - anchor});
}

// An offset past the end is the end; one inside a character is the
// boundary after it. The pages show their bytes as UTF-8 (the default
// label), where a character's later bytes are 10xxxxxx.
qint64 LogPage::boundaryAt(qint64 byteOffset) const {
    qint64 offset = std::clamp<qint64>(byteOffset, 0, m_bytes.size());
    while (offset < m_bytes.size() && (static_cast<unsigned char>(m_bytes.at(offset)) & 0xC0) == 0x80)
        ++offset;
    return offset;
}
