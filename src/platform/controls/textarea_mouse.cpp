#include "platform/controls/textarea_mouse.h"

#include <Qsci/qsciscintilla.h>

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

using Sci = QsciScintillaBase;

// Scintilla's autoscroll ticker.
constexpr int kAutoscrollMs = 100;

}  // namespace

MouseSelection::MouseSelection(QsciScintilla& area, Select select, Select offer)
    : m_area(area), m_select(std::move(select)), m_offer(std::move(offer)) {
    m_autoscroll.setInterval(kAutoscrollMs);
    QObject::connect(&m_autoscroll, &QTimer::timeout, &m_area, [this] {
        if (dragging())
            dragTo(m_point);
    });
}

long MouseSelection::send(unsigned int message, long w, long l) const {
    return m_area.SendScintilla(message, static_cast<unsigned long>(w), l);
}

bool MouseSelection::oneStreamSelection() const {
    return send(Sci::SCI_GETSELECTIONS) == 1 && send(Sci::SCI_GETSELECTIONMODE) == Sci::SC_SEL_STREAM &&
           !send(Sci::SCI_SELECTIONISRECTANGLE) && !send(Sci::SCI_GETMOVEEXTENDSSELECTION);
}

namespace {

Qt::KeyboardModifiers modifiersOf(const QMouseEvent& press) {
    return press.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool leftPress(const QMouseEvent& press) {
    return press.type() == QEvent::MouseButtonPress && press.button() == Qt::LeftButton;
}

}  // namespace

bool MouseSelection::takesDrag(const QMouseEvent& press) const {
    // A single click leaves one empty selection where it was made; a press
    // in a selection keeps it, a double or triple click selects a word or a
    // line (or comes as a double click).
    return leftPress(press) && modifiersOf(press) == Qt::NoModifier && oneStreamSelection() &&
           send(Sci::SCI_GETSELECTIONEMPTY);
}

bool MouseSelection::extends(const QMouseEvent& press) const {
    return leftPress(press) && modifiersOf(press) == Qt::ShiftModifier && oneStreamSelection();
}

void MouseSelection::start(const QMouseEvent& press) {
    m_anchor = send(Sci::SCI_GETANCHOR);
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
    dragTo(release.position().toPoint());
    end();
    return true;
}

void MouseSelection::end() {
    if (!dragging())
        return;
    m_anchor = -1;
    m_autoscroll.stop();
    if (QWidget::mouseGrabber() == m_area.viewport())
        m_area.viewport()->releaseMouse();
    // Row moves after it keep to the caret's x, as after Scintilla's drags.
    send(Sci::SCI_CHOOSECARETX);
    m_offer(send(Sci::SCI_GETANCHOR), send(Sci::SCI_GETCURRENTPOS));
}

void MouseSelection::dragTo(QPoint point) {
    m_point = point;
    const long caret = send(Sci::SCI_POSITIONFROMPOINT, point.x(), point.y());
    // The text may have changed under the drag.
    m_select(std::min(m_anchor, send(Sci::SCI_GETLENGTH)), caret);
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
