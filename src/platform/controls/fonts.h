#pragma once
// Text appearance of a control as the windows set it: a font name, a size
// and bold, like the design tables and the Open handlers give them.
//
// The names stay those of the design ("Consolas", "Helvetica"); runtimeFont()
// maps each to a family installed here. Sizes are points of the design's
// 72-dpi grid, one point per logical pixel: the windows are laid out in fixed
// pixels, and text of that size fits them whatever the screen's DPI.

#include <QFont>
#include <QString>

class QWidget;

namespace platform {

// The font that shows a design font name at a size (0 = the system's default
// size): "Helvetica" and "Geneva" become a sans-serif, "Consolas" a
// monospace; "System" is the application's own font.
QFont runtimeFont(const QString& name, qreal size, bool bold);

// The control's design font name, as last set.
QString textFont(const QWidget* control);
qreal textSize(const QWidget* control);  // 0 = the default size
bool isBold(const QWidget* control);

void setTextFont(QWidget* control, const QString& name);
void setTextSize(QWidget* control, qreal size);
void setBold(QWidget* control, bool bold);

}  // namespace platform
