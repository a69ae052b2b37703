#pragma once
// The about dialog. A new one is made each time it is asked for while none
// is open; it shows itself and is deleted when closed.

#include "platform/window.h"

class about_dialog : public platform::Window {
    Q_OBJECT
public:
    about_dialog();
    ~about_dialog() override;

protected:
    void Event_Open() override;
    void Event_Close() override;

private:
    void Layout();
};
