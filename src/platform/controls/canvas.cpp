#include "platform/controls/canvas.h"

#include <QPainter>

namespace platform {

Canvas::Canvas(QWidget* parent) : QWidget(parent) {}

void Canvas::setBackdrop(const QPixmap& picture) {
    backdrop_ = picture;
    update();
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    if (!backdrop_.isNull())
        g.drawPixmap(0, 0, backdrop_);
    emit Paint(g);
}

}  // namespace platform
