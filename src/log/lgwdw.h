#pragma once
// The log window.

#include "app/core/errorlog.h"
#include "platform/singlewindow.h"

#include <QByteArray>

class lgwdw : public platform::SingleWindow<lgwdw>, private Module1::SystemLogPage {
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

    // The System page as the error log writes to it.
    QByteArray text() const override { return systemText_; }
    void append(const QByteArray& entry) override { systemText_ += entry; }
    void clear() override { systemText_.clear(); }

    // The Network and System texts, taken over from Module1 while the window
    // is open, so that no entry is lost.
    QByteArray networkText_;
    QByteArray systemText_;
};
