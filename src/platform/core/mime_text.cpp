#include "platform/core/mime_text.h"

#include "text/encodings.h"

#include <optional>

namespace platform {

namespace {

const QString kPlainText = QStringLiteral("text/plain");

// The bytes of the first text format the data has, which are UTF-8.
std::optional<QByteArray> textFormat(const QMimeData& data) {
    for (const QString& format : {QStringLiteral("text/plain;charset=utf-8"), kPlainText})
        if (data.hasFormat(format))
            return data.data(format);
    return std::nullopt;
}

}  // namespace

QString mimeText(const QMimeData& data) {
    // Text this program offered is taken as it was made.
    if (const auto* offered = dynamic_cast<const TextMime*>(&data))
        return offered->text();
    // Read without the conversion that drops the mark.
    if (const std::optional<QByteArray> utf8 = textFormat(data))
        return text::fromUtf8(*utf8);
    return data.text();
}

QByteArray mimeUtf8(const QMimeData& data) {
    if (const auto* offered = dynamic_cast<const TextMime*>(&data))
        return offered->utf8() ? *offered->utf8() : offered->text().toUtf8();
    if (std::optional<QByteArray> utf8 = textFormat(data))
        return *std::move(utf8);
    return data.text().toUtf8();
}

TextMime::TextMime(QByteArray utf8) : m_utf8(std::move(utf8)) {
    m_make = [this] { return text::fromUtf8(*m_utf8); };
}

QStringList TextMime::formats() const {
    QStringList formats = QMimeData::formats();
    formats.prepend(kPlainText);
    return formats;
}

bool TextMime::hasFormat(const QString& mimeType) const {
    return mimeType == kPlainText || QMimeData::hasFormat(mimeType);
}

QVariant TextMime::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != kPlainText)
        return QMimeData::retrieveData(mimeType, type);
    if (!m_text)
        m_text = m_make();
    return *m_text;
}

}  // namespace platform
