/*
 * Paints a ring of spokes around the widget's centre; a timer, started on show and stopped on
 * hide, advances the step the next paint reads.
 */
#include "platform/controls/progresswheel.h"

#include <QPainter>

namespace platform {

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {
    m_turn.setInterval(80);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        // A full turn takes 12 steps of 80 ms, about 960 ms.
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const qreal radius = qMin(width(), height()) / 2.0;
    g.translate(width() / 2.0, height() / 2.0);
    QColor spoke = palette().color(QPalette::WindowText);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at m_step is darkest; those behind it fade out.
        spoke.setAlphaF(1.0 - ((i - m_step + kSpokes) % kSpokes) / qreal(kSpokes));
        // Below a radius of 7.5 the width stays at 1.5.
        g.setPen(QPen(spoke, qMax(1.5, radius / 5), Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        // Rotations add up, so the same line lands 30 degrees further each pass.
        g.rotate(-360.0 / kSpokes);
    }
}

void ProgressWheel::showEvent(QShowEvent*) { m_turn.start(); }
void ProgressWheel::hideEvent(QHideEvent*) { m_turn.stop(); }

}  // namespace platform
