#pragma once
// The log window.

#include "platform/singlewindow.h"

class lgwdw : public platform::SingleWindow<lgwdw> {
    Q_OBJECT
public:
    ~lgwdw() override;

protected:
    void Event_Open() override;
    void Event_Close() override;

private:
    friend class platform::SingleWindow<lgwdw>;
    lgwdw();
    void Layout();
};
