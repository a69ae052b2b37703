#include "platform/core/mime_text.h"

#include "text/encodings.h"

#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

const QString kPlainText = QStringLiteral("text/plain");
// The same text as UTF-8 bytes. Asked for by this name, X11 hands them over
// as they are; asked for as "text/plain", Qt's X11 clipboard reads them
// through QString::fromUtf8, which drops a leading U+FEFF.
const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");

// The character set a "text/plain" type names: empty where it names none,
// nullopt where the type is not plain text.
std::optional<QString> plainTextCharset(const QString& format) {
    const QStringList parts = format.split(u';');
    if (parts.constFirst().trimmed().compare(kPlainText, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString parameter = parts[i].trimmed();
        if (!parameter.startsWith(QLatin1String("charset="), Qt::CaseInsensitive))
            continue;
        QString name = parameter.sliced(8).trimmed();
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.sliced(1, name.size() - 2);
        return name;
    }
    return QString();
}

bool namesUtf8(const QString& charset) {
    return charset.isEmpty() || charset.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0 ||
           charset.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0;
}

// A plain text type whose bytes can be read: UTF-8 (named so or not), or a
// character set Qt reads.
bool readablePlainText(const QString& format) {
    const std::optional<QString> charset = plainTextCharset(format);
    return charset && (namesUtf8(*charset) || QStringDecoder(charset->toLatin1().constData()).isValid());
}

// The text of the first text format the data has, as UTF-8: the bytes
// themselves where they are UTF-8, which the two names Qt knows come
// first in.
std::optional<QByteArray> textFormat(const QMimeData& data) {
    for (const QString& format : {kUtf8Text, kPlainText})
        if (data.hasFormat(format))
            return data.data(format);
    const QStringList formats = data.formats();
    for (const QString& format : formats)
        if (const std::optional<QString> charset = plainTextCharset(format); charset && namesUtf8(*charset))
            return data.data(format);
    for (const QString& format : formats) {
        if (!readablePlainText(format))
            continue;
        QStringDecoder decoder(plainTextCharset(format)->toLatin1().constData());
        return QString(decoder.decode(data.data(format))).toUtf8();
    }
    return std::nullopt;
}

}  // namespace

QByteArray mimeUtf8(const QMimeData& data) {
    // Text this program offered is taken as it was made.
    if (const auto* offered = dynamic_cast<const TextMime*>(&data))
        return offered->utf8() ? *offered->utf8() : offered->text().toUtf8();
    // Read without the conversion that drops the mark.
    if (std::optional<QByteArray> utf8 = textFormat(data))
        return *std::move(utf8);
    return data.text().toUtf8();
}

bool offersText(const QMimeData& data) {
    if (data.hasText())
        return true;
    const QStringList formats = data.formats();
    return std::any_of(formats.begin(), formats.end(), readablePlainText);
}

PastedText pastedText(const QMimeData& data, int row, bool madeHere) {
    if (std::optional<QByteArray> bytes = mimeBytes(data, row))
        return {.bytes = std::move(bytes)};
    if (std::optional<QString> characters = mimeCharacters(data, madeHere))
        return {.characters = std::move(characters)};
    return {.utf8 = mimeUtf8(data)};
}

namespace {

// The type of the bytes of a text under a label.
QString bytesFormat(int row) { return QStringLiteral("application/x-velorin-bytes;row=%1").arg(row); }

}  // namespace

void offerBytes(QMimeData& data, const QByteArray& bytes, int row) { data.setData(bytesFormat(row), bytes); }

std::optional<QByteArray> mimeBytes(const QMimeData& data, int row) {
    const QString format = bytesFormat(row);
    if (!data.hasFormat(format))
        return std::nullopt;
    return data.data(format);
}

namespace {

// What data holds for a format, as it holds it: QMimeData's own read, which
// it keeps to itself and its subclasses.
struct HeldData : QMimeData {
    static QVariant of(const QMimeData& data, const QString& format) {
        return (data.*(&HeldData::retrieveData))(format, QMetaType());
    }
};

}  // namespace

std::optional<QString> mimeCharacters(const QMimeData& data, bool madeHere) {
    if (const auto* offered = dynamic_cast<const TextMime*>(&data))
        return offered->utf8() ? std::nullopt : std::optional(offered->text());
    if (!madeHere)
        return std::nullopt;
    // Only characters are taken as such: UTF-8 bytes read as characters
    // would lose a leading U+FEFF.
    for (const QString& format : {kUtf8Text, kPlainText}) {
        if (!data.hasFormat(format))
            continue;
        const QVariant held = HeldData::of(data, format);
        if (held.metaType() != QMetaType::fromType<QString>())
            return std::nullopt;
        return held.toString();
    }
    return std::nullopt;
}

TextMime::TextMime(QByteArray utf8) : m_utf8(std::move(utf8)) {
    m_make = [this] { return text::fromUtf8(*m_utf8); };
}

QStringList TextMime::formats() const {
    QStringList formats = QMimeData::formats();
    formats.prepend(kUtf8Text);
    formats.prepend(kPlainText);
    return formats;
}

bool TextMime::hasFormat(const QString& mimeType) const {
    return mimeType == kPlainText || mimeType == kUtf8Text || QMimeData::hasFormat(mimeType);
}

QVariant TextMime::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != kPlainText && mimeType != kUtf8Text)
        return QMimeData::retrieveData(mimeType, type);
    if (!m_text)
        m_text = m_make();
    // Asked for as bytes, the characters as well-formed UTF-8, mark
    // included; asked for as characters (QMimeData::text() asks under the
    // UTF-8 name first), the characters.
    if (mimeType == kUtf8Text && type.id() == QMetaType::QByteArray)
        return m_text->toUtf8();
    return *m_text;
}

}  // namespace platform
