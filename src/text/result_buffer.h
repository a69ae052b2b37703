#pragma once
// A new text built front to back, for the operations that cannot work in
// place (a replace, a rewrite whose values change length).
//
// Its room is reserved once up front, and a large room is backed by
// transparent huge pages where the kernel offers them (base/huge_pages.h).
// When the text outgrows its room, the room grows by half again
// through realloc, which moves a large block by remapping it instead of
// copying it (QByteArray's own growth on append copies).

#include <QByteArray>
#include <QByteArrayView>

namespace text {

class ResultBuffer {
public:
    // Room for `bytes` bytes in all.
    void reserve(qsizetype bytes);
    // Builds in the room of a text no longer needed: a text rebuilt again
    // and again then touches fresh memory only once.
    void reuse(QByteArray&& room) {
        m_bytes = std::move(room);
        m_bytes.resize(0);  // keeps the room
    }

    void append(QByteArrayView bytes) {
        if (bytes.size() > m_bytes.capacity() - m_bytes.size())
            grow(bytes.size());
        m_bytes.append(bytes);
    }

    // Room for `bytes` more bytes at the end, for the caller to write.
    char* extend(qsizetype bytes) {
        if (bytes > m_bytes.capacity() - m_bytes.size())
            grow(bytes);
        const qsizetype at = m_bytes.size();
        m_bytes.resize(at + bytes);
        return m_bytes.data() + at;
    }

    QByteArray take() && { return std::move(m_bytes); }

private:
    void grow(qsizetype more);

    QByteArray m_bytes;
};

}  // namespace text
