#pragma once
// The window asked as a window manager asks it: a second process sends the
// window _NET_WM_PING every 20 ms over the X connection and notes when each
// one was sent and when the window answered it. A ping is answered only
// once the window's event loop takes in its X events, so the longest wait
// is how long a user waited for the window, whatever the window was doing
// (a dialog's own loop, a loop that runs timers only, work in one go).

#include <QByteArray>
#include <QProcess>

#include <cstdint>
#include <map>

namespace bench {

// Nanoseconds on the monotonic clock, which the two processes share.
std::int64_t monotonicNs();

// The pinging side (velorin_window_bench --ping WINDOW): pings the X window
// until killed and writes "p SEQ NS" for each ping sent and "a SEQ NS" for
// each answer to standard output. Returns non-zero where it cannot.
int pingWindow(std::uint32_t window);

// The window's side: starts the pinging process for a top-level window and
// reads what it notes.
class PingWatch {
public:
    ~PingWatch();
    // Starts pinging the window (its X window id); false where that fails.
    bool start(const QString& program, std::uint32_t window);
    // The longest a ping waited for its answer between the two moments
    // (monotonicNs()), counted from `from` for a ping sent before it, and
    // until `to` for one not answered by then.
    double longestSeconds(std::int64_t from, std::int64_t to);

private:
    struct Ping {
        std::int64_t sent = 0;
        std::int64_t answered = -1;
    };
    void take();

    QProcess m_process;
    QByteArray m_partial;  // a line not yet ended
    std::map<std::uint32_t, Ping> m_pings;
};

}  // namespace bench
