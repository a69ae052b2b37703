#pragma once
// The HTML viewer window.

#include "platform/singlewindow.h"

class WindowBRWSR : public platform::SingleWindow<WindowBRWSR> {
    Q_OBJECT
public:
    ~WindowBRWSR() override;

protected:
    void Event_Open() override;
    void Event_Close() override;

private:
    friend class platform::SingleWindow<WindowBRWSR>;
    WindowBRWSR();
    void Layout();
};
