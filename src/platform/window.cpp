#include "platform/window.h"

#include "platform/guards.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace platform {

Window::Window(QWidget* parent) : QMainWindow(parent) { setAttribute(Qt::WA_DeleteOnClose); }

Window::~Window() = default;

bool Window::handleMenu(const QString&, int) { return false; }

// The menu bar belongs to the window's frame, as it does where menus sit in
// the title area: bounds count from below it.
int Window::menuHeight() const {
    const QWidget* bar = menuWidget();
    return bar ? bar->sizeHint().height() : 0;
}

void Window::setContentArea(QSize design, QSize minimum, QSize maximum) {
    auto* content = new QWidget;
    content->setMinimumSize(minimum);
    content->setMaximumSize(maximum);
    setCentralWidget(content);
    resize(design + QSize(0, menuHeight()));
}

int Window::Top() const { return geometry().top() + menuHeight(); }
int Window::Left() const { return geometry().left(); }
int Window::Width() const { return geometry().width(); }
int Window::Height() const { return geometry().height() - menuHeight(); }

void Window::setBounds(int top, int left, int width, int height) {
    const int bar = menuHeight();
    setGeometry(left, top - bar, width, height + bar);
}

void Window::placeBounds(int top, int left, int width, int height, int defaultTop, int defaultLeft) {
    if (!onSomeScreen(QRect(left, top, width, height))) {
        top = defaultTop;
        left = defaultLeft;
    }
    setBounds(top, left, width, height);
}

void Window::Show() {
    show();
    raise();
    activateWindow();
}

void Window::showModal() {
    setWindowModality(Qt::ApplicationModal);
    QPointer<Window> self(this);
    QEventLoop loop;
    connect(this, &Window::closed, &loop, &QEventLoop::quit);
    show();
    if (self && !m_closing)
        loop.exec();
}

void Window::open(bool visibleByDesign) {
    Event_Open();
    if (visibleByDesign)
        show();
}

void Window::closeEvent(QCloseEvent* event) {
    if (m_closing) {
        event->accept();
        return;
    }
    if (Event_CancelClose()) {
        event->ignore();
        return;
    }
    m_closing = true;
    Event_Close();
    event->accept();
    emit closed();
}

void Window::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_closing) {
        // Coming to the front, a window brings the menus' states up to date
        // at once, so they never show what the window before it set.
        try {
            Event_EnableMenuItems();
            Event_Activate();
        } catch (...) {
            reportUnexpected(QStringLiteral("Event_Activate"));
        }
    }
}

bool onSomeScreen(const QRect& rect) {
    const auto screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        if (screen->geometry().intersects(rect))
            return true;
    }
    return false;
}

}  // namespace platform
