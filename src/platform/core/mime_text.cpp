#include "platform/core/mime_text.h"

#include "text/encodings.h"

namespace platform {

namespace {

const QString kPlainText = QStringLiteral("text/plain");

}  // namespace

QString mimeText(const QMimeData& data) {
    // Text this program offered is taken as it was made.
    if (const auto* offered = dynamic_cast<const TextMime*>(&data))
        return offered->text();
    // The bytes of the text formats are UTF-8; read them without the
    // conversion that drops the mark.
    for (const QString& format : {QStringLiteral("text/plain;charset=utf-8"), kPlainText})
        if (data.hasFormat(format))
            return text::fromUtf8(data.data(format));
    return data.text();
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
