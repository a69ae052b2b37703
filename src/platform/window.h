#pragma once
// Base of every window of the program: a top-level Qt window with the life
// cycle the windows are written against.
//
//  - The subclass constructor builds its layout and controls, then calls
//    open(), which raises Event_Open and shows the window unless the design
//    keeps it hidden.
//  - Event_Activate runs each time the window becomes the active one.
//  - Closing asks Event_CancelClose first (true keeps the window open), then
//    raises Event_Close and deletes the window once control returns to the
//    event loop.
//  - Bounds are the content area below the menu bar, in screen coordinates
//    (Top, Left, Width, Height), as the preferences file stores them.
//  - Menu commands chosen in the window's own menus reach it through
//    handleMenu(); a window class binds its handlers by item name with a
//    platform::MenuHandlers table and answers from it.

#include "platform/menu.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include <cstdint>

namespace platform {

class Window : public QMainWindow, public MenuTarget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // A window without menu handlers of its own handles nothing.
    bool handleMenu(const QString& itemName, int itemIndex) override;

    int Top() const;
    int Left() const;
    int Width() const;
    int Height() const;
    void setBounds(int top, int left, int width, int height);

    // Sets stored bounds, as read from the preferences file and whatever
    // they hold: the window goes to (defaultTop, defaultLeft) when the
    // rectangle would lie on no screen at all, so it never opens out of
    // reach, and it is never larger than the available area of the screen
    // it opens on (nor its maximum size).
    void placeBounds(std::int64_t top, std::int64_t left, std::int64_t width, std::int64_t height, int defaultTop,
                     int defaultLeft);

    // Shows the window in front of the others.
    void Show();

    // Shows the window and runs a local event loop until it is closed.
    void showModal();

    bool isClosing() const { return m_closing; }

    // While one lives, closing the window goes on as always (Event_Close,
    // closed(), the window hidden), but the window is deleted only once the
    // last one has gone: a command that waits for work with the event loop
    // running (runWhileAnswering) still acts on the window afterwards. Each
    // wait holds one, and so does each bound handler (controls/bind.h) and
    // menu command for its whole run, through all of its waits.
    class DeletionHeld {
    public:
        explicit DeletionHeld(Window& window);
        ~DeletionHeld();
        DeletionHeld(const DeletionHeld&) = delete;
        DeletionHeld& operator=(const DeletionHeld&) = delete;

    private:
        QPointer<Window> m_window;
    };

signals:
    void closed();

protected:
    // Raised by open(): the window applies its stored state here.
    virtual void Event_Open() {}
    // Return true to keep the window open.
    virtual bool Event_CancelClose() { return false; }
    virtual void Event_Close() {}
    // Raised each time the window becomes the active window.
    virtual void Event_Activate() {}

    // Ends construction: raises Event_Open, then shows the window when
    // visibleByDesign is true.
    void open(bool visibleByDesign = true);

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Height of the installed menu bar, which the bounds leave out.
    int menuHeight() const;

    // Gives the window an empty content area below the menu bar of the design
    // size, resizable between minimum and maximum; the window around it
    // grows no larger either.
    void setContentArea(QSize design, QSize minimum, QSize maximum);

private:
    bool m_closing = false;
    int m_deletionHeld = 0;
    bool m_deleteWhenFree = false;  // closed while its deletion was held
};

// True when the rectangle overlaps at least one screen.
bool onSomeScreen(const QRect& rect);

}  // namespace platform
