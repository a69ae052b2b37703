#pragma once
// A small busy wheel: a ring of spokes that turns while the wheel is shown.

#include <QTimer>
#include <QWidget>

namespace platform {

class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr int kSpokes = 12;
    QTimer m_turn;
    int m_step = 0;
};

}  // namespace platform
