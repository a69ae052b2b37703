#pragma once
// The main window: the editor of the main text.

#include "platform/window.h"

#include <QPointer>

class Window1 : public platform::Window {
    Q_OBJECT
public:
    // The single main window: the open one, or a new one built and opened.
    // Only on the user-interface thread.
    static Window1* instance();
    // The open main window, or nullptr; never creates one.
    static Window1* existing();

    ~Window1() override;

    // Property that carries the close prompt's answer ("Quit" or "Cancel").
    QByteArray rrssll;

protected:
    void Event_Open() override;
    bool Event_CancelClose() override;
    void Event_Close() override;

private:
    Window1();
    void Layout();
    void CreateControls();

    static QPointer<Window1> instance_;
};
