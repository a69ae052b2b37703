#pragma once
// The main text as the core handles it: its bytes and the encodings row
// they are labelled with. Labelling never touches the bytes.

#include "text/encodings.h"

#include <QByteArray>

namespace text {

struct LabelledText {
    QByteArray bytes;
    int row = kSystemDefaultRow;
};

}  // namespace text

namespace Module1 {

// The bytes labelled with the row in Module1::encode_numbr, read once; any
// value outside 1..97 labels with the system default. The bytes are shared,
// not copied or converted.
text::LabelledText encode_syurui(const QByteArray& bytes);

}  // namespace Module1
