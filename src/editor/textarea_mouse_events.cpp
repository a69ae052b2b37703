// The area's mouse events: a drag, a Shift+click and a selection by words
// or lines made as the area's own (MouseSelection), and a press on the
// selection of a text of 4 GiB or more held for Scintilla (HeldPress).

#include "editor/textarea_view.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace editor {

void TextView::mousePressEvent(QMouseEvent* event) {
    m_mouse.pressed();
    m_held.forget();
    m_moves.forgetRowX();
    // In a text of 4 GiB or more, Scintilla never starts a drag of the
    // selection, which it would remove wherever it is dropped outside.
    if (SendScintilla(SCI_GETLENGTH) >= m_toldWrap && !m_mouse.tripleClick(*event) && m_held.startsDrag(*event)) {
        m_held.hold(*event);
        return;
    }
    const bool extends = m_mouse.extends(*event);
    const MouseSelection::Span before = m_mouse.selection();
    if (!extends) {
        if (event->button() == Qt::MiddleButton) {
            pasteSelectionAt(*event);
            return;
        }
        userEdit([&] { QsciScintilla::mousePressEvent(event); },
                 {.at = EditAt::Anywhere, .exact = false, .edits = false});
    } else {
        QMouseEvent click(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                          event->button(), event->buttons(), event->modifiers() & ~Qt::ShiftModifier);
        QsciScintilla::mousePressEvent(&click);
    }
    if (extends || m_mouse.takesDrag(*event)) {
        letScintillaGo(*event);
        m_mouse.start(*event, extends ? before.anchor : SendScintilla(SCI_GETANCHOR));
    } else if (const auto lines = m_mouse.linesSelected(*event, before)) {
        letScintillaGo(*event);
        m_mouse.start(*event, *lines);
    }
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
    m_mouse.end();
    const MouseSelection::Span before = m_mouse.selection();
    QsciScintilla::mouseDoubleClickEvent(event);
    m_mouse.doubleClicked(*event);
    if (const auto words = m_mouse.wordsSelected(*event, before)) {
        letScintillaGo(*event);
        m_mouse.start(*event, *words);
    }
}

void TextView::letScintillaGo(const QMouseEvent& press) {
    // Scintilla lets go where the press was made, with the selection the
    // press made and so nothing more offered, and stops its autoscroll
    // ticker.
    QMouseEvent release(QEvent::MouseButtonRelease, press.position(), press.scenePosition(), press.globalPosition(),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QsciScintilla::mouseReleaseEvent(&release);
}

void TextView::wheelEvent(QWheelEvent* event) {
    QsciScintilla::wheelEvent(event);
    m_mouse.scrolled();
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
    if (m_held.held() && !(event->buttons() & Qt::LeftButton))
        m_held.forget();  // its release went elsewhere
    if (m_held.held()) {
        if (m_held.refusesAt(*event))
            tellRefusedWide();
        return;
    }
    if (!m_mouse.moved(*event))
        QsciScintilla::mouseMoveEvent(event);
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_held.held() && event->button() == Qt::LeftButton) {
        // Scintilla's click in a selection, made at once: one caret at the
        // release's point.
        if (m_held.letGo()) {
            QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(),
                              event->globalPosition(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QsciScintilla::mousePressEvent(&press);
            QsciScintilla::mouseReleaseEvent(event);
        }
        return;
    }
    if (!m_mouse.released(*event))
        QsciScintilla::mouseReleaseEvent(event);
}

}  // namespace editor
