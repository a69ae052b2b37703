/*
 * Labels bytes with the chosen encoding row, normalised on each call.
 */
#include "app/core/encode_syurui.h"

#include "app/core/module1.h"

text::LabelledText Module1::encode_syurui(const QByteArray& bytes) {
    return {bytes, text::normalizedRow(Module1::encode_numbr)};
}
