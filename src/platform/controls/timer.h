#pragma once
// A timer whose Action runs on the user-interface thread. Its mode may be set
// from any thread: 0 off, 1 fire once Period milliseconds later, 2 fire every
// Period milliseconds.

#include <QObject>
#include <QTimer>

#include <atomic>

namespace platform {

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);

    int period() const { return m_timer.interval(); }
    void setPeriod(int milliseconds) { m_timer.setInterval(milliseconds); }

    int mode() const { return m_mode; }
    void setMode(int mode);

signals:
    void Action();

private:
    void applyMode(int mode);

    QTimer m_timer;
    std::atomic<int> m_mode = 0;
};

}  // namespace platform
