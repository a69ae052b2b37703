/*
 * Reads and writes strings at the device's current position, each call moving it on.
 */
#include "platform/core/binarystream.h"

#include <QIODevice>

namespace platform {

std::optional<QByteArray> BinaryStream::ReadPString() {
    char length = 0;
    if (!m_device.getChar(&length))
        return std::nullopt;
    // Where char is signed, length byte 0xC8 would otherwise become -56 instead of 200.
    const qint64 size = static_cast<unsigned char>(length);
    QByteArray text = m_device.read(size);
    if (text.size() != size)
        return std::nullopt;
    return text;
}

bool BinaryStream::WritePString(const QByteArray& text) {
    if (text.size() > 255)
        return false;
    // If the length byte fails, the text is not attempted.
    return m_device.putChar(static_cast<char>(text.size())) && m_device.write(text) == text.size();
}

}  // namespace platform
