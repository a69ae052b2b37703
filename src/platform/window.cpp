#include "platform/window.h"

#include "platform/guards.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>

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
    // The window itself stops there too (its layout passes on only the
    // smallest size), so the window manager never makes it larger.
    setMaximumSize(maximum + QSize(0, menuHeight()));
    resize(design + QSize(0, menuHeight()));
}

int Window::Top() const { return geometry().top() + menuHeight(); }
int Window::Left() const { return geometry().left(); }
int Window::Width() const { return geometry().width(); }
int Window::Height() const { return geometry().height() - menuHeight(); }

namespace {

// Far beyond any screen, yet far from overflowing an int in any sum of two
// or three bounds.
constexpr std::int64_t kFar = 1 << 24;

int bounded(std::int64_t value, std::int64_t lowest) { return int(std::clamp<std::int64_t>(value, lowest, kFar)); }

// The screen a rectangle mostly lies on; the primary screen when none.
const QScreen* screenOf(const QRect& rect) {
    const QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(rect);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

}  // namespace

void Window::setBounds(int top, int left, int width, int height) {
    const int bar = menuHeight();
    setGeometry(left, bounded(std::int64_t(top) - bar, -kFar), width, bounded(std::int64_t(height) + bar, 0));
}

void Window::placeBounds(std::int64_t top, std::int64_t left, std::int64_t width, std::int64_t height, int defaultTop,
                         int defaultLeft) {
    QRect rect(bounded(left, -kFar), bounded(top, -kFar), bounded(width, 0), bounded(height, 0));
    if (!onSomeScreen(rect))
        rect.moveTopLeft(QPoint(defaultLeft, defaultTop));
    // A stored size larger than the screen (or a damaged file's) would make
    // a window of gigabytes: none opens larger than the room it has.
    if (const QScreen* screen = screenOf(rect)) {
        const QRect room = screen->availableGeometry();
        rect.setWidth(std::min({rect.width(), room.width(), maximumWidth()}));
        rect.setHeight(std::min({rect.height(), room.height() - menuHeight(), maximumHeight() - menuHeight()}));
    }
    setBounds(rect.top(), rect.left(), rect.width(), rect.height());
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
    if (m_deletionHeld > 0 && testAttribute(Qt::WA_DeleteOnClose)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        m_deleteWhenFree = true;
    }
    emit closed();
}

Window::DeletionHeld::DeletionHeld(Window& window) : m_window(&window) { ++window.m_deletionHeld; }

Window::DeletionHeld::~DeletionHeld() {
    if (!m_window || --m_window->m_deletionHeld > 0 || !m_window->m_deleteWhenFree)
        return;
    m_window->m_deleteWhenFree = false;
    m_window->deleteLater();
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
