#pragma once
// Scintilla's own messages, which a text area keeps to itself (nothing
// outside the editor sends them): a test that looks past the area's
// operations sends them to its view (textarea_testing.h).

#include <Qsci/qsciscintillabase.h>

inline QsciScintillaBase& scintillaOf(QsciScintillaBase& area) { return area; }
