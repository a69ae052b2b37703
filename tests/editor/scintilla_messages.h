#pragma once
// Scintilla's own messages, which a text area keeps to itself (nothing
// outside the editor sends them): a test that looks past the area's
// operations reaches them through its Scintilla base.

#include <Qsci/qsciscintillabase.h>

inline QsciScintillaBase& scintillaOf(QsciScintillaBase& area) { return area; }
