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
    QByteArray text() const override { return m_systemText; }
    void append(const QByteArray& entry) override { m_systemText += entry; }
    void clear() override { m_systemText.clear(); }

    // The Network and System texts, taken over from Module1 while the window
    // is open, so that no entry is lost.
    QByteArray m_networkText;
    QByteArray m_systemText;
};
