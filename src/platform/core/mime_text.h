#pragma once
// The text a clipboard or a drop carries.
//
// QMimeData::text() reads the UTF-8 of "text/plain" with QString::fromUtf8,
// which drops a leading U+FEFF: a text that starts with a byte-order mark
// (an exported bookmark file often does) would lose it on its way in.

#include <QString>

class QMimeData;

namespace platform {

// The plain text of the data, every character kept; empty when it has none.
QString mimeText(const QMimeData& data);

}  // namespace platform
