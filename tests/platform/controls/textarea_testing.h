#pragma once
// What the text area's tests share: encodings rows by name, Scintilla
// messages, and keys pressed as a user presses them.

#include "text/encodings.h"

#include <Qsci/qsciscintillabase.h>

#include <QKeySequence>
#include <QTest>

inline int rowNamed(const char* name) {
    for (int row = 1; row <= text::kEncodingRows; ++row) {
        if (qstrcmp(text::encodingRow(row).name, name) == 0)
            return row;
    }
    qFatal("no encodings row %s", name);
}

inline long send(QsciScintillaBase& area, unsigned int message, long w = 0, long l = 0) {
    return area.SendScintilla(message, static_cast<unsigned long>(w), l);
}

// A key as QKeySequence writes it ("Ctrl+Shift+Home").
inline void press(QWidget& widget, const QString& key) {
    const QKeyCombination combination = QKeySequence::fromString(key)[0];
    QTest::keyClick(&widget, combination.key(), combination.keyboardModifiers());
}
