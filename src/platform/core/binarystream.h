#pragma once
// A byte stream of strings, each written as one length byte (0 to 255)
// followed by that many bytes, with no text encoding.

#include <QByteArray>

#include <optional>

class QIODevice;

namespace platform {

class BinaryStream {
public:
    explicit BinaryStream(QIODevice& device) : m_device(device) {}

    // The next string, or nothing when the stream ends before the length
    // byte or before the bytes the length announces.
    std::optional<QByteArray> ReadPString();

    // False when the string is longer than 255 bytes (nothing is written)
    // or the device refuses the bytes.
    bool WritePString(const QByteArray& text);

private:
    QIODevice& m_device;
};

}  // namespace platform
