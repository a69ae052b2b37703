#pragma once
// The error log: entries go to the log window's System page while that
// window is open, else to Module1::Log_hozE. Each entry is the message
// followed by Module1::log_kaig; once the log grows past Module1::zlsz bytes
// it is emptied, the new entry included.

#include <QByteArray>

namespace Module1 {

// The log window's System page, as the log store writes to it.
class SystemLogPage {
public:
    virtual QByteArray text() const = 0;
    // Puts the insertion point at the end and inserts the entry there.
    virtual void append(const QByteArray& entry) = 0;
    virtual void clear() = 0;

protected:
    ~SystemLogPage() = default;
};

// The open log window registers its page here and unregisters it (nullptr)
// when it closes.
void setSystemLogPage(SystemLogPage* page);

// Appends one entry. Callers log only while Module1::c_lg is on. Any failure
// shows "Err. logerr (modl1)." and returns.
void log_errw(const QByteArray& message);

}  // namespace Module1
