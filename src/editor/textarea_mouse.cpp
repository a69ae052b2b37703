#include "editor/textarea_mouse.h"

#include "editor/textarea_moves.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

using Sci = QsciScintillaBase;

// Scintilla's autoscroll ticker fires every 100 ms, and its drags take
// every other tick or move.
constexpr int kAutoscrollMs = 200;

// Scintilla starts a drag of the selection once the pointer is more than
// 4 pixels from the press.
constexpr double kDragStartsBeyond = 4.0;

Qt::KeyboardModifiers modifiersOf(const QMouseEvent& press) {
    return press.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool leftPress(const QMouseEvent& press) {
    return press.type() == QEvent::MouseButtonPress && press.button() == Qt::LeftButton;
}

}  // namespace

MouseSelection::MouseSelection(QsciScintilla& area, Select select, std::function<void()> claim, Select offer)
    : m_area(area), m_select(std::move(select)), m_claim(std::move(claim)), m_offer(std::move(offer)) {
    m_autoscroll.setInterval(kAutoscrollMs);
    QObject::connect(&m_autoscroll, &QTimer::timeout, &m_area, [this] {
        if (dragging())
            dragTo(m_point);
    });
}

long MouseSelection::send(unsigned int message, long w, long l) const {
    return m_area.SendScintilla(message, static_cast<unsigned long>(w), l);
}

bool MouseSelection::tripleClick(const QMouseEvent& press) const {
    // As QScintilla tells one.
    return m_sinceDoubleClick.isValid() && m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval() &&
           (press.globalPosition().toPoint() - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance();
}

void MouseSelection::pressed() {
    // A press while a drag lasts: the drag's release went elsewhere.
    end();
    m_scintillasClick.reset();
}

void MouseSelection::doubleClicked(const QMouseEvent& press) {
    m_sinceDoubleClick.start();
    m_doubleClickAt = press.globalPosition().toPoint();
    m_doubleClickSelected = !send(Sci::SCI_GETSELECTIONEMPTY);
}

void MouseSelection::scrolled() {
    // As Scintilla's ticker has it, which steps the drag at the pointer
    // while the button is held.
    if (dragging())
        selectTo(m_point);
}

MouseSelection::Span MouseSelection::selection() const {
    return {send(Sci::SCI_GETANCHOR), send(Sci::SCI_GETCURRENTPOS)};
}

bool MouseSelection::extends(const QMouseEvent& press) const {
    return leftPress(press) && modifiersOf(press) == Qt::ShiftModifier && !tripleClick(press) &&
           CaretMoves::oneStreamSelection(m_area);
}

bool MouseSelection::takesDrag(const QMouseEvent& press) const {
    // A single click leaves one empty selection where it was made; a press
    // in a selection keeps it, a double click selects a word (or comes as a
    // double click), a triple click a line, which can be empty.
    return leftPress(press) && modifiersOf(press) == Qt::NoModifier && !tripleClick(press) &&
           CaretMoves::oneStreamSelection(m_area) && send(Sci::SCI_GETSELECTIONEMPTY);
}

std::optional<MouseSelection::Lines> MouseSelection::linesSelected(const QMouseEvent& press, Span before) const {
    if (!leftPress(press) || modifiersOf(press) != Qt::NoModifier || !tripleClick(press) || !m_doubleClickSelected ||
        !CaretMoves::oneStreamSelection(m_area))
        return std::nullopt;
    // Scintilla selects the line from the press's point. A selection that
    // is empty, or the one the press found, could as well be a press that
    // Scintilla took as a single click.
    const Span now = selection();
    const QPoint point = press.position().toPoint();
    const Lines lines{send(Sci::SCI_POSITIONFROMPOINT, point.x(), point.y())};
    if (now.anchor == now.caret || now == before || now != byLines(lines, lines.anchor))
        return std::nullopt;
    return lines;
}

std::optional<MouseSelection::Words> MouseSelection::wordsSelected(const QMouseEvent& doubleClick, Span before) const {
    if (doubleClick.button() != Qt::LeftButton || modifiersOf(doubleClick) != Qt::NoModifier ||
        !CaretMoves::oneStreamSelection(m_area))
        return std::nullopt;
    const Span now = selection();
    if (now.anchor == now.caret || now == before)
        return std::nullopt;
    // The word as Scintilla finds it: around the first click, where the
    // first click left the anchor (or, after a Shift+click, where Scintilla
    // took the click to be); where both clicks are one position, the
    // character under the second; a click past a line's last character
    // takes the word before it.
    const QPoint point = doubleClick.position().toPoint();
    Words words;
    words.firstClick = m_scintillasClick.value_or(before.anchor);
    words.secondClick = send(Sci::SCI_POSITIONFROMPOINT, point.x(), point.y());
    long at = words.firstClick;
    if (words.secondClick == words.firstClick)
        at = send(Sci::SCI_CHARPOSITIONFROMPOINT, point.x(), point.y());
    const long line = send(Sci::SCI_LINEFROMPOSITION, at);
    if (words.secondClick >= words.firstClick && at != send(Sci::SCI_GETLINEENDPOSITION, line)) {
        words.start = send(Sci::SCI_WORDSTARTPOSITION, send(Sci::SCI_POSITIONAFTER, at), false);
        words.end = send(Sci::SCI_WORDENDPOSITION, at, false);
    } else if (at > lineStart(line)) {
        words.start = send(Sci::SCI_WORDSTARTPOSITION, at, false);
        words.end = send(Sci::SCI_WORDENDPOSITION, words.start, false);
    } else {
        words.start = words.end = at;
    }
    // Taken only where that is the selection Scintilla made.
    if (now != byWords(words, words.secondClick))
        return std::nullopt;
    return words;
}

void MouseSelection::start(const QMouseEvent& press, long anchor) {
    // Scintilla took a plain click at the press's point.
    m_scintillasClick = send(Sci::SCI_GETCURRENTPOS);
    m_select(anchor, *m_scintillasClick);
    begin(press, Unit::Characters);
}

void MouseSelection::start(const QMouseEvent& press, const Words& words) {
    m_words = words;
    m_leftSecondClick = false;
    begin(press, Unit::Words);
}

void MouseSelection::start(const QMouseEvent& press, const Lines& lines) {
    m_lines = lines;
    begin(press, Unit::Lines);
}

void MouseSelection::begin(const QMouseEvent& press, Unit unit) {
    m_dragging = true;
    m_unit = unit;
    m_claimed = false;
    if (send(Sci::SCI_GETMOUSEDOWNCAPTURES))
        m_area.viewport()->grabMouse();
    dragTo(press.position().toPoint());
}

bool MouseSelection::moved(const QMouseEvent& move) {
    if (!dragging())
        return false;
    if (!(move.buttons() & Qt::LeftButton)) {
        end();
        return false;
    }
    dragTo(move.position().toPoint());
    return true;
}

bool MouseSelection::released(const QMouseEvent& release) {
    if (!dragging() || release.button() != Qt::LeftButton)
        return false;
    // As Scintilla ends a drag: by characters, the caret at the point (by
    // words or lines, where the last step left it), brought into view.
    if (m_unit == Unit::Characters)
        selectTo(release.position().toPoint());
    send(Sci::SCI_SCROLLCARET);
    end();
    return true;
}

void MouseSelection::end() {
    if (!dragging())
        return;
    m_dragging = false;
    m_autoscroll.stop();
    if (QWidget::mouseGrabber() == m_area.viewport())
        m_area.viewport()->releaseMouse();
    // Row moves after it keep to the caret's x, as after Scintilla's drags.
    send(Sci::SCI_CHOOSECARETX);
    m_offer(send(Sci::SCI_GETANCHOR), send(Sci::SCI_GETCURRENTPOS));
}

long MouseSelection::lineStart(long line) const {
    // The line after the last starts at the text's end.
    return send(Sci::SCI_POSITIONFROMLINE, std::min(line, send(Sci::SCI_GETLINECOUNT)));
}

long MouseSelection::inText(long position) const {
    const long length = send(Sci::SCI_GETLENGTH);
    if (position <= 0 || position >= length)
        return std::clamp(position, 0L, length);
    return send(Sci::SCI_POSITIONBEFORE, send(Sci::SCI_POSITIONAFTER, position));
}

MouseSelection::Span MouseSelection::byWords(const Words& words, long position) const {
    const long start = inText(words.start);
    const long end = inText(words.end);
    const long line = send(Sci::SCI_LINEFROMPOSITION, position);
    // Before the word, to the start of the word at the point; after it, to
    // the end of the word before the point. An empty line, and a point at a
    // line's end or start, count as words of their own.
    if (position < start) {
        if (position != send(Sci::SCI_GETLINEENDPOSITION, line))
            position = send(Sci::SCI_WORDSTARTPOSITION, send(Sci::SCI_POSITIONAFTER, position), false);
        return {end, position};
    }
    if (position > end) {
        if (position > lineStart(line))
            position = send(Sci::SCI_WORDENDPOSITION, send(Sci::SCI_POSITIONBEFORE, position), false);
        return {start, position};
    }
    return position >= words.firstClick ? Span{start, end} : Span{end, start};
}

MouseSelection::Span MouseSelection::byLines(const Lines& lines, long position) const {
    // Whole lines, line ends included, from the anchor's line to the
    // point's; on the anchor's line, the caret on the side of the point.
    const long anchor = inText(lines.anchor);
    const long anchorLine = send(Sci::SCI_LINEFROMPOSITION, anchor);
    const long line = send(Sci::SCI_LINEFROMPOSITION, position);
    if (anchor < position)
        return {lineStart(anchorLine), lineStart(line + 1)};
    if (anchor > position)
        return {lineStart(anchorLine + 1), lineStart(line)};
    return {lineStart(anchorLine), lineStart(anchorLine + 1)};
}

void MouseSelection::selectTo(QPoint point) {
    m_point = point;
    const long position = send(Sci::SCI_POSITIONFROMPOINT, point.x(), point.y());
    Span span;
    switch (m_unit) {
    case Unit::Characters:
        span = {send(Sci::SCI_GETANCHOR), position};
        break;
    case Unit::Words:
        // Until the pointer leaves the second click's position, the word
        // stays as the double click selected it.
        if (!m_leftSecondClick && position == m_words.secondClick)
            return;
        m_leftSecondClick = true;
        span = byWords(m_words, position);
        break;
    case Unit::Lines:
        span = byLines(m_lines, position);
        break;
    }
    m_select(span.anchor, span.caret);
    if (!m_claimed && span.anchor != span.caret) {
        m_claimed = true;
        m_claim();
    }
}

void MouseSelection::dragTo(QPoint point) {
    selectTo(point);
    // Beyond the view, the row under the pointer is brought to the view's
    // edge, as Scintilla's drags bring it.
    const QSize view = m_area.viewport()->size();
    const bool above = point.y() < 0;
    const bool below = point.y() >= view.height();
    const bool aside = point.x() < 0 || point.x() >= view.width();
    if (above || below) {
        const long rowHeight = std::max(1L, send(Sci::SCI_TEXTHEIGHT));
        const long row = send(Sci::SCI_GETFIRSTVISIBLELINE) + long(std::floor(double(point.y()) / double(rowHeight)));
        send(Sci::SCI_SETFIRSTVISIBLELINE, std::max(0L, below ? row - send(Sci::SCI_LINESONSCREEN) + 1 : row));
    } else if (aside) {
        // Aside, Scintilla's drags bring the caret into view across only: a
        // caret beyond the view's last row (at the end of the line there)
        // or near it stays where it is.
        const long top = send(Sci::SCI_GETFIRSTVISIBLELINE);
        send(Sci::SCI_SCROLLCARET);
        send(Sci::SCI_SETFIRSTVISIBLELINE, top);
    }
    if (!above && !below && !aside)
        m_autoscroll.stop();
    else if (!m_autoscroll.isActive())
        m_autoscroll.start();
}

long HeldPress::send(unsigned int message, long w, long l) const {
    return m_area.SendScintilla(message, static_cast<unsigned long>(w), l);
}

bool HeldPress::startsDrag(const QMouseEvent& press) const {
    if (!leftPress(press) || (press.modifiers() & Qt::ShiftModifier) || send(Sci::SCI_GETSELECTIONEMPTY))
        return false;
    // As Scintilla finds a point in a selection: the character edge nearest
    // to it within one of the selections, and not left of its first edge or
    // right of its last.
    const QPoint point = press.position().toPoint();
    const long at = send(Sci::SCI_CHARPOSITIONFROMPOINT, point.x(), point.y());
    const long x = send(Sci::SCI_POINTXFROMPOSITION, 0, at);
    for (long i = 0, n = send(Sci::SCI_GETSELECTIONS); i < n; ++i) {
        const long start = send(Sci::SCI_GETSELECTIONNSTART, i);
        const long end = send(Sci::SCI_GETSELECTIONNEND, i);
        if (at >= start && at <= end && !(at == start && point.x() < x) && !(at == end && point.x() > x))
            return true;
    }
    return false;
}

void HeldPress::hold(const QMouseEvent& press) {
    m_at = press.position();
    m_refused = false;
}

bool HeldPress::refusesAt(const QMouseEvent& move) {
    if (!held() || m_refused)
        return false;
    const QPointF away = move.position() - *m_at;
    m_refused = std::hypot(away.x(), away.y()) > kDragStartsBeyond;
    return m_refused;
}

bool HeldPress::letGo() {
    m_at.reset();
    return !m_refused;
}

}  // namespace editor
