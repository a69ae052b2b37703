#pragma once
// A canvas: shows its backdrop picture, then lets its owner draw over it.

#include <QPixmap>
#include <QWidget>

class QPainter;

namespace platform {

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    QPixmap backdrop() const { return m_backdrop; }
    void setBackdrop(const QPixmap& picture);

signals:
    // Raised on every repaint, after the backdrop is drawn.
    void Paint(QPainter& g);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_backdrop;
};

}  // namespace platform
