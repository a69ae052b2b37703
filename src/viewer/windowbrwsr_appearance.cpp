// The controls' Open handlers (fonts, sizes, start values) and the page
// view's events that change nothing in the window.

#include "viewer/windowbrwsr.h"

#include "platform/controls/fonts.h"
#include "platform/controls/htmlviewer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using platform::setBold;
using platform::setTextFont;
using platform::setTextSize;

namespace {

const QString kHelvetica = QStringLiteral("Helvetica");

}  // namespace

// The page's load errors, status texts and titles are not shown: the status
// line reports the viewer's own commands, and the title stays "HTML Viewer".
void WindowBRWSR::HTMLViewer1_Close(platform::HtmlViewer*) {}
void WindowBRWSR::HTMLViewer1_Error(platform::HtmlViewer*, int, const QString&) {}
void WindowBRWSR::HTMLViewer1_StatusChanged(platform::HtmlViewer*, const QString&) {}
void WindowBRWSR::HTMLViewer1_TitleChanged(platform::HtmlViewer* view, const QString& title) {
    HTMLViewer1_StatusChanged(view, title);
}

// Nothing to do on focus and selection in the address field, nor when the
// caption-less buttons open.
void WindowBRWSR::TextField1_GotFocus(QLineEdit*) {}
void WindowBRWSR::TextField1_SelChange(QLineEdit*) {}
void WindowBRWSR::BevelButton4_Open(QToolButton*) {}
void WindowBRWSR::BevelButton5_Open(QToolButton*) {}
void WindowBRWSR::BevelButton6_Open(QToolButton*) {}
void WindowBRWSR::BevelButton7_Open(QToolButton*) {}

// The page accepts dropped files and text for the window's DropObject.
void WindowBRWSR::HTMLViewer1_Open(platform::HtmlViewer* view) { takeDropsOn(view); }

void WindowBRWSR::TextField1_Open(QLineEdit* field) { setTextSize(field, 11); }
void WindowBRWSR::TextField2_Open(QLineEdit* field) { setTextSize(field, 11); }

void WindowBRWSR::TextField3_Open(QLineEdit* field) {
    setTextSize(field, 11);
    field->setText(QStringLiteral("0"));
}

void WindowBRWSR::BevelButton1_Open(QToolButton* button) {
    setTextFont(button, kHelvetica);
    setTextSize(button, 12);
}
void WindowBRWSR::BevelButton3_Open(QToolButton* button) { BevelButton1_Open(button); }

void WindowBRWSR::ComboBox1_Open(QComboBox* box) { setTextSize(box, 12); }

void WindowBRWSR::Label1_Open(QLabel* label) {
    setTextFont(label, kHelvetica);
    setBold(label, true);
    setTextSize(label, 11);
}
