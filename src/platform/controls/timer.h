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

    int period() const { return timer_.interval(); }
    void setPeriod(int milliseconds) { timer_.setInterval(milliseconds); }

    int mode() const { return mode_; }
    void setMode(int mode);

signals:
    void Action();

private:
    void applyMode(int mode);

    QTimer timer_;
    std::atomic<int> mode_ = 0;
};

}  // namespace platform
