#pragma once
// The main text's bytes labelled with the encoding the user chose.

#include "text/labelled_text.h"

#include <QByteArray>

namespace Module1 {

// The bytes labelled with the row in Module1::encode_numbr, read once; any
// value outside 1..97 labels with the system default. The bytes are shared,
// not copied or converted.
text::LabelledText encode_syurui(const QByteArray& bytes);

}  // namespace Module1
