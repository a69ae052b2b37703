#pragma once
// Holding Scintilla's modification notices back while the text area changes
// its text: QScintilla's handler of those notices copies every inserted or
// removed text and converts it to UTF-16 for accessibility, whoever listens.
// And keeping changes out of Scintilla's undo history, which copies every
// text it records.

#include <Qsci/qsciscintillabase.h>

namespace editor {

// Holds Scintilla's notices after each change back for its lifetime.
class QuietNotices {
public:
    explicit QuietNotices(QsciScintillaBase& area, long keep = 0)
        : m_area(area), m_mask(area.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK)) {
        m_area.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(m_mask & keep));
    }
    ~QuietNotices() {
        m_area.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(m_mask));
    }
    QuietNotices(const QuietNotices&) = delete;
    QuietNotices& operator=(const QuietNotices&) = delete;

private:
    QsciScintillaBase& m_area;
    long m_mask;
};

// Scintilla records no undo action for the changes made in its lifetime.
class UndoNotRecorded {
public:
    explicit UndoNotRecorded(QsciScintillaBase& area) : m_area(area) {
        m_area.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    }
    ~UndoNotRecorded() { m_area.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL); }
    UndoNotRecorded(const UndoNotRecorded&) = delete;
    UndoNotRecorded& operator=(const UndoNotRecorded&) = delete;

private:
    QsciScintillaBase& m_area;
};

}  // namespace editor
