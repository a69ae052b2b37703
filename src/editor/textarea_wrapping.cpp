#include "editor/textarea_wrapping.h"

#include <Qsci/qsciscintillabase.h>

#include <QChildEvent>
#include <QCoreApplication>

#include <algorithm>

namespace editor {

namespace {

// Notes the object a child is given to while it is installed: Scintilla's
// own, when it makes its idle timer.
class ChildWatch : public QObject {
public:
    QObject* scintilla = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded && watched->inherits("QsciScintillaQt"))
            scintilla = watched;
        return false;
    }
};

}  // namespace

IdleWrapping::IdleWrapping(QsciScintillaBase& area) : m_area(area) {}

void IdleWrapping::catchTimer(const std::function<void()>& turnOn) {
    ChildWatch watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    turnOn();

    QCoreApplication::instance()->removeEventFilter(&watch);
    if (!watch.scintilla)
        return;  // wrapping is Scintilla's alone, all of the text
    m_timer = watch.scintilla->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    if (m_timer)
        m_timer->installEventFilter(this);
}

bool IdleWrapping::inViewOnly() const {
    if (!m_timer)
        return false;
    const long length = m_area.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long lines = m_area.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const long slice = std::min(length, length / lines * kLinesASlice);
    return length > kWrapAllLimit || slice > kSliceLimit;
}

void IdleWrapping::textChanged() {
    if (m_held && !inViewOnly()) {
        m_held = false;
        m_timer->start(0);
    }
}

bool IdleWrapping::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_timer || event->type() != QEvent::Timer || !inViewOnly())
        return false;
    // Scintilla still counts its idle work as running, so it does not start
    // the timer again; textChanged() does when the text is short enough.
    m_timer->stop();
    m_held = true;
    return true;
}

}  // namespace editor
