/*
 * Draws the backdrop unscaled at the top left, then lends the same painter to Paint's receivers,
 * valid only during the emit.
 */
#include "platform/controls/canvas.h"

#include <QPainter>

namespace platform {

Canvas::Canvas(QWidget* parent) : QWidget(parent) {}

void Canvas::setBackdrop(const QPixmap& picture) {
    m_backdrop = picture;
    update();
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    if (!m_backdrop.isNull())
        g.drawPixmap(0, 0, m_backdrop);
    emit Paint(g);
}

}  // namespace platform
