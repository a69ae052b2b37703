#pragma once
// Wrapping in idle time, held for a text too long to wrap all of it.
//
// Scintilla wraps a text's lines in idle time, from the first, after every
// change of the whole text or of the area's width. Measured with
// QScintilla's text measuring, that is about half a microsecond a byte: a
// core busy for 46 s after a 100 MiB export comes in, and a key pressed
// meanwhile can wait for a slice of it. A slice is at least a hundred lines
// however long they are, so a text of long lines (display lines of a line
// without line breaks are about 2 KiB) holds the window a tenth of a second
// and more at every slice. Over kWrapAllLimit, or where a slice of the
// text's lines would be over kSliceLimit, the lines are wrapped as they
// come into view only (Scintilla wraps the rows it paints first), and the
// scroll bar counts a line not shown yet as one row.
//
// Scintilla runs its idle work from a timer of its own that QScintilla
// keeps out of reach; it is made the first time there are lines to wrap,
// and caught then (catchTimer).

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QsciScintillaBase;

namespace editor {

class IdleWrapping : public QObject {
public:
    // Texts longer than this, in bytes of the shown text, are wrapped in
    // view only: about two seconds of a core to wrap all of it.
    static constexpr long kWrapAllLimit = 4L << 20;
    // Scintilla takes at least this many lines a slice (it counts a line
    // as a tenth of a millisecond at most, and aims at 10 ms a slice),
    static constexpr long kLinesASlice = 100;
    // and a slice of lines averaging more than this many bytes holds the
    // window for over about 50 ms: such a text is wrapped in view only.
    static constexpr long kSliceLimit = 128L << 10;

    explicit IdleWrapping(QsciScintillaBase& area);

    // Runs `turnOn`, which turns wrapping on for the first time, and takes
    // the idle timer Scintilla makes then.
    void catchTimer(const std::function<void()>& turnOn);
    // Whether lines out of view are left unwrapped: the text is over the
    // limit, or its slices would be (and the timer was caught).
    bool inViewOnly() const;
    // The text changed: wrapping held for a text now short enough goes on.
    void textChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QsciScintillaBase& m_area;
    QPointer<QTimer> m_timer;
    bool m_held = false;  // Scintilla's idle work is stopped and waits for us
};

}  // namespace editor
