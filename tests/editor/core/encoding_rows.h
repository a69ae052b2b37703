#pragma once
// Encodings rows by name, as the editor's tests give their labels.

#include "text/encodings.h"

#include <QtGlobal>

inline int rowNamed(const char* name) {
    for (int row = 1; row <= text::kEncodingRows; ++row) {
        if (qstrcmp(text::encodingRow(row).name, name) == 0)
            return row;
    }
    qFatal("no encodings row %s", name);
}
