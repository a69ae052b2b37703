/*
 * Keeps a control's design font name and size as dynamic properties and builds the real font from
 * them. setTextFont and setTextSize store their value, then apply rebuilds the whole font through
 * runtimeFont. Bold is stored nowhere but in the font itself, so apply reads it back before
 * replacing the font; the setters can thus be called in any order.
 */
#include "platform/controls/fonts.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

namespace platform {

namespace {

const char* const kFontProperty = "TextFont";
const char* const kSizeProperty = "TextSize";

// The families are tried in order, and the hint guides Qt's choice where none is installed; a name
// not listed here is passed on unchanged.
QStringList familiesFor(const QString& name, QFont::StyleHint* hint) {
    if (name.compare(QLatin1String("Consolas"), Qt::CaseInsensitive) == 0) {
        *hint = QFont::Monospace;
        return {name, QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")};
    }
    if (name.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Geneva"), Qt::CaseInsensitive) == 0) {
        *hint = QFont::SansSerif;
        return {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    }
    *hint = QFont::AnyStyle;
    return {name};
}

// A tab panel shows its font on the tab captions only; its pages keep
// theirs.
QWidget* fontTarget(QWidget* control) {
    if (auto* panel = qobject_cast<QTabWidget*>(control))
        return panel->tabBar();
    return control;
}

// A size never set reads as 0 from the missing property, and so gives the default size.
void apply(QWidget* control) {
    fontTarget(control)->setFont(runtimeFont(textFont(control), textSize(control), isBold(control)));
}

}  // namespace

QFont runtimeFont(const QString& name, qreal size, bool bold) {
    QFont font = QApplication::font();
    if (name != QLatin1String("System") && !name.isEmpty()) {
        QFont::StyleHint hint;
        font.setFamilies(familiesFor(name, &hint));
        font.setStyleHint(hint);
    }
    // Rounded because pixel sizes are whole numbers: 12.5 becomes 13.
    if (size > 0)
        font.setPixelSize(qRound(size));
    else  // stated, so that a parent's font never lends its size
        font.setPointSizeF(QApplication::font().pointSizeF());
    font.setBold(bold);
    return font;
}

QString textFont(const QWidget* control) { return control->property(kFontProperty).toString(); }
qreal textSize(const QWidget* control) { return control->property(kSizeProperty).toReal(); }
// The cast only lets fontTarget accept the control; nothing is changed through it.
bool isBold(const QWidget* control) { return fontTarget(const_cast<QWidget*>(control))->font().bold(); }

void setTextFont(QWidget* control, const QString& name) {
    control->setProperty(kFontProperty, name);
    apply(control);
}

void setTextSize(QWidget* control, qreal size) {
    control->setProperty(kSizeProperty, size);
    apply(control);
}

void setBold(QWidget* control, bool bold) {
    QFont font = fontTarget(control)->font();
    font.setBold(bold);
    fontTarget(control)->setFont(font);
}

}  // namespace platform
