/*
 * Keeps the steps in one list split by m_done: an undo moves it back, a redo forward, and the
 * steps stay in place. undo() and redo() move it only when the reported change matches the step in
 * turn, the append pair only when that step is an append. next() and inTurn() look without moving
 * it.
 */
#include "editor/core/history.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace editor {

void History::clear() {
    m_steps.clear();
    m_done = 0;
    m_known = true;
}

void History::lose() {
    clear();
    // Must follow clear(), which sets m_known to true.
    m_known = false;
}

bool History::onlyAppendsDone() const {
    return m_known && std::all_of(m_steps.begin(), m_steps.begin() + std::ptrdiff_t(m_done),
                                  [](const Step& step) { return step.appended; });
}

void History::done(Step step) {
    // With five steps and two undone, this cuts the list to three before the new one becomes the
    // fourth.
    m_steps.resize(m_done);
    m_steps.push_back(std::move(step));
    m_done = m_steps.size();
}

void History::markPutAfterLast(const QByteArray& mark) {
    if (m_done > 0)
        m_steps[m_done - 1].markPut = mark;
}

const History::Step* History::undo(bool inserting, qint64 position, qint64 length) {
    if (m_done == 0)
        return nullptr;
    const Step& step = m_steps[m_done - 1];
    // Undoing an insertion removes text, so the step's direction must be the opposite of the
    // reported one.
    if (step.inserted == inserting || step.position != position || step.length != length)
        return nullptr;
    --m_done;
    // The pointer leads into m_steps, so it holds only until done() or clear() changes the list.
    return &step;
}

const History::Step* History::redo(bool inserting, qint64 position, qint64 length) {
    const Step* step = next();
    if (!step || step->inserted != inserting || step->position != position || step->length != length)
        return nullptr;
    ++m_done;
    return step;
}

History::Step* History::undoAppend() {
    if (m_done == 0 || !m_steps[m_done - 1].appended)
        return nullptr;
    return &m_steps[--m_done];
}

History::Step* History::redoAppend() {
    if (m_done == m_steps.size() || !m_steps[m_done].appended)
        return nullptr;
    return &m_steps[m_done++];
}

const History::Step* History::next() const { return m_done < m_steps.size() ? &m_steps[m_done] : nullptr; }

const History::Step* History::inTurn(bool undoing) const {
    if (!m_known)
        return nullptr;
    if (undoing)
        return m_done > 0 ? &m_steps[m_done - 1] : nullptr;
    return next();
}

}  // namespace editor
