#pragma once
// The preferences window.

#include "platform/singlewindow.h"

class prefwdw : public platform::SingleWindow<prefwdw> {
    Q_OBJECT
public:
    ~prefwdw() override;

protected:
    void Event_Open() override;

private:
    friend class platform::SingleWindow<prefwdw>;
    prefwdw();
    void Layout();
};
