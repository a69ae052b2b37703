#pragma once
// Holding Scintilla's modification notices back while the text area changes
// its text: QScintilla's handler of those notices copies every inserted or
// removed text and converts it to UTF-16 for accessibility, whoever listens.

#include <Qsci/qsciscintillabase.h>

namespace platform {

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

}  // namespace platform
