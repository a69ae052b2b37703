#include "platform/controls/textarea_mouse.h"

#include "platform/controls/textarea_moves.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

using Sci = QsciScintillaBase;

// Scintilla's autoscroll ticker fires every 100 ms, and its drags take
// every other tick or move.
constexpr int kAutoscrollMs = 200;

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

void MouseSelection::doubleClicked(const QMouseEvent& press) {
    m_sinceDoubleClick.start();
    m_doubleClickAt = press.globalPosition().toPoint();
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

void MouseSelection::start(const QMouseEvent& press, long anchor) {
    m_dragging = true;
    m_claimed = false;
    m_select(anchor, send(Sci::SCI_GETCURRENTPOS));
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
    // As Scintilla ends a drag: the caret at the point, brought into view.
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

void MouseSelection::selectTo(QPoint point) {
    m_point = point;
    const long anchor = send(Sci::SCI_GETANCHOR);
    const long caret = send(Sci::SCI_POSITIONFROMPOINT, point.x(), point.y());
    m_select(anchor, caret);
    if (!m_claimed && anchor != caret) {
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
        send(Sci::SCI_SCROLLCARET);
    }
    if (!above && !below && !aside)
        m_autoscroll.stop();
    else if (!m_autoscroll.isActive())
        m_autoscroll.start();
}

}  // namespace platform
