#include "platform/window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace platform {

Window::Window(QWidget* parent) : QMainWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
}

Window::~Window() = default;

bool Window::handleMenu(const QString&, int) { return false; }

int Window::Top() const { return geometry().top(); }
int Window::Left() const { return geometry().left(); }
int Window::Width() const { return geometry().width(); }
int Window::Height() const { return geometry().height(); }

void Window::setBounds(int top, int left, int width, int height) {
    setGeometry(left, top, width, height);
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
    if (self && !closing_)
        loop.exec();
}

void Window::open(bool visibleByDesign) {
    Event_Open();
    if (visibleByDesign)
        show();
}

void Window::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    if (Event_CancelClose()) {
        event->ignore();
        return;
    }
    closing_ = true;
    Event_Close();
    event->accept();
    emit closed();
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
