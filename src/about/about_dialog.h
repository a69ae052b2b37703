#pragma once
// The about dialog. A new one is made each time it is asked for while none
// is open; it shows itself and is deleted when closed.

#include "platform/singlewindow.h"

class about_dialog : public platform::SingleWindow<about_dialog> {
    Q_OBJECT
public:
    ~about_dialog() override;

protected:
    void Event_Open() override;
    void Event_Close() override;

private:
    friend class platform::SingleWindow<about_dialog>;
    about_dialog();
    void Layout();
};
