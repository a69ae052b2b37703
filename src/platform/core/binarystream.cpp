#include "platform/core/binarystream.h"

#include <QIODevice>

namespace platform {

std::optional<QByteArray> BinaryStream::ReadPString() {
    char length = 0;
    if (!device_.getChar(&length))
        return std::nullopt;
    const qint64 size = static_cast<unsigned char>(length);
    QByteArray text = device_.read(size);
    if (text.size() != size)
        return std::nullopt;
    return text;
}

bool BinaryStream::WritePString(const QByteArray& text) {
    if (text.size() > 255)
        return false;
    return device_.putChar(static_cast<char>(text.size())) && device_.write(text) == text.size();
}

}  // namespace platform
