#pragma once
// The viewer's load display: the busy wheel at the top right and the
// progress bar inside the status line. A command holds them for a scope, so
// every way out of it, failures included, puts them back to rest; each change
// is painted at once, as the command holds the event loop while it runs.

#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include <optional>

namespace viewer {

inline void showPainted(QWidget* control) {
    control->show();
    control->repaint();
}

// A hidden control paints nothing: its parent paints over where it was.
inline void hidePainted(QWidget* control) {
    control->hide();
    if (QWidget* parent = control->parentWidget())
        parent->repaint();
}

// The bar at value 0, of the maximum it has unless one is given, shown.
inline void startBar(QProgressBar* bar, std::optional<int> maximum) {
    if (maximum)
        bar->setMaximum(*maximum);
    bar->setValue(0);
    showPainted(bar);
}

// The bar full, 100 of 100, and hidden.
inline void endBar(QProgressBar* bar) {
    bar->setMaximum(100);
    bar->setValue(100);
    hidePainted(bar);
}

// The busy wheel, shown for the scope.
class Wheel {
public:
    explicit Wheel(QWidget* wheel) : m_wheel(wheel) { showPainted(wheel); }
    ~Wheel() {
        if (m_wheel)
            hidePainted(m_wheel);
    }
    Wheel(const Wheel&) = delete;
    Wheel& operator=(const Wheel&) = delete;

private:
    QPointer<QWidget> m_wheel;
};

// The progress bar of a load, shown for the scope.
class Bar {
public:
    explicit Bar(QProgressBar* bar, std::optional<int> maximum = std::nullopt) : m_bar(bar) { startBar(bar, maximum); }
    ~Bar() {
        if (m_bar)
            endBar(m_bar);
    }
    Bar(const Bar&) = delete;
    Bar& operator=(const Bar&) = delete;

private:
    QPointer<QProgressBar> m_bar;
};

// Bar and wheel together, for the scope: the bar goes first both ways.
class BarAndWheel {
public:
    BarAndWheel(QProgressBar* bar, QWidget* wheel, std::optional<int> maximum = std::nullopt)
        : m_bar(bar), m_wheel(wheel) {
        startBar(bar, maximum);
        showPainted(wheel);
    }
    ~BarAndWheel() {
        if (m_bar)
            endBar(m_bar);
        if (m_wheel)
            hidePainted(m_wheel);
    }
    BarAndWheel(const BarAndWheel&) = delete;
    BarAndWheel& operator=(const BarAndWheel&) = delete;

private:
    QPointer<QProgressBar> m_bar;
    QPointer<QWidget> m_wheel;
};

}  // namespace viewer
