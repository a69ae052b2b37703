#include "platform/core/mime_text.h"

#include "text/encodings.h"

#include <QMimeData>

namespace platform {

QString mimeText(const QMimeData& data) {
    // The bytes of the text formats are UTF-8; read them without the
    // conversion that drops the mark.
    for (const QString& format : {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")})
        if (data.hasFormat(format))
            return text::fromUtf8(data.data(format));
    return data.text();
}

}  // namespace platform
