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
