#pragma once
// Real input from the X server, as a user's keyboard and mouse give it:
// xdotool, under xvfb-run (velorin_add_x11_test).

#include <QDragMoveEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Runs xdotool with the arguments; whether it ran and succeeded.
inline bool xdotool(const QStringList& arguments) {
    const QString tool = QStandardPaths::findExecutable("xdotool");
    return !tool.isEmpty() && QProcess::execute(tool, arguments) == 0;
}

// Why real input cannot be given here; empty where it can (X11 with
// xdotool).
inline QString noRealInput() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return "real input is the X server's: run on X11";
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        return "xdotool is not installed (scripts/install-deps.sh installs it)";
    return {};
}

// xdotool's words for a point on the screen.
inline QStringList xdotoolPoint(const QPoint& point) {
    return QStringList{QString::number(point.x()), QString::number(point.y())};
}

// Runs `heard` with each drag event (its entry, its moves) that reaches
// `target`, for as long as it lives: a drag's moves come through the X
// server and the drag's own loop, so a drag is known to be somewhere only
// once its event has come.
class DragEvents : public QObject {
public:
    DragEvents(QWidget* target, std::function<void(const QDragMoveEvent&)> heard)
        : m_target(target), m_heard(std::move(heard)) {
        target->installEventFilter(this);
    }
    ~DragEvents() override {
        if (m_target)
            m_target->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)
            m_heard(*static_cast<QDragMoveEvent*>(event));
        return false;
    }

private:
    QPointer<QWidget> m_target;
    std::function<void(const QDragMoveEvent&)> m_heard;
};

// Called while a drag runs, with the left button held (from inside the
// drag's loop): moves the pointer to `at` in `target`, and lets the button
// go once the drag has come there, which drops it there. The button is let
// go whatever came, so that the drag ends; whether it came.
inline bool dropWithTheMouse(QWidget* target, QPoint at) {
    bool there = false;
    const DragEvents heard(target,
                           [&](const QDragMoveEvent& drag) { there = there || drag.position().toPoint() == at; });
    const bool came = xdotool(QStringList{"mousemove", "--sync"} + xdotoolPoint(target->mapToGlobal(at))) &&
                      QTest::qWaitFor([&] { return there; }, 5000);
    return xdotool(QStringList{"mouseup", "1"}) && came;
}

// Drags the selection of a control as a user does: a press at `grab`
// inside it and a move away begin the control's own drag, which drops it
// at `to`. `port` is the widget that takes the control's mouse (a scroll
// area's viewport); `target` the one the drop goes to, `port` if none.
// Whether each step came; the drop has been made once it returns.
inline bool dragWithTheMouse(QWidget* port, QPoint grab, QPoint to, QWidget* target = nullptr) {
    if (!target)
        target = port;
    if (!xdotool(QStringList{"mousemove", "--sync"} + xdotoolPoint(port->mapToGlobal(grab)) +
                 QStringList{"mousedown", "1"}) ||
        !QTest::qWaitFor([] { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); }, 5000)) {
        xdotool(QStringList{"mouseup", "1"});
        return false;
    }
    // The drag shows itself to the control where it begins, from inside its
    // own loop, which runs until the drop: the first timer there moves on.
    bool begun = false, done = false, dropped = false;
    const QObject timers;
    const DragEvents heard(port, [&](const QDragMoveEvent& drag) {
        if (drag.type() != QEvent::DragEnter || std::exchange(begun, true))
            return;
        QTimer::singleShot(0, &timers, [&] {
            dropped = dropWithTheMouse(target, to);
            done = true;
        });
    });
    const QPoint away = grab + QPoint(2 * QGuiApplication::styleHints()->startDragDistance(), 0);
    const bool came = xdotool(QStringList{"mousemove", "--sync"} + xdotoolPoint(port->mapToGlobal(away))) &&
                      QTest::qWaitFor([&] { return done; }, 5000);
    if (!came)
        xdotool(QStringList{"mouseup", "1"});
    return came && dropped;
}

// Drags a word within a control as a user does: a double click at `word`
// selects it (`selected` says when it has), then dragWithTheMouse() from
// `grab` inside it to `to`.
inline bool dragWordWithTheMouse(QWidget* port, QPoint word, QPoint grab, QPoint to,
                                 const std::function<bool()>& selected) {
    if (!xdotool(QStringList{"mousemove", "--sync"} + xdotoolPoint(port->mapToGlobal(word)) +
                 QStringList{"click", "--repeat", "2", "1"}) ||
        !QTest::qWaitFor(selected, 5000))
        return false;
    return dragWithTheMouse(port, grab, to);
}
