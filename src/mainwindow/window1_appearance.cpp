// The controls' Open handlers (fonts, sizes, start values), the header bar's
// paint handler, and the main text area's set-up, byte count and focus.

#include "mainwindow/window1.h"

#include "app/core/module1.h"
#include "editor/textarea.h"
#include "platform/controls/canvas.h"
#include "platform/controls/fonts.h"
#include "platform/controls/htmlviewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using platform::setBold;
using platform::setTextFont;
using platform::setTextSize;

namespace {

const QString kHelvetica = QStringLiteral("Helvetica");

// Text size of the main text by the stored text-size choice.
int textSizeOfChoice(Module1::Integer choice) {
    // The stored choice is an index into this table: 0 gives 9 and 5 gives 14. Anything outside 0
    // to 7, such as -1 or 8, falls back to 12, which choice 3 also gives. Reordering the entries
    // would change what a stored choice means.
    static constexpr int kSizes[] = {9, 10, 11, 12, 13, 14, 18, 24};
    return choice >= 0 && choice < std::ssize(kSizes) ? kSizes[choice] : 12;
}

}  // namespace

// Nothing to do: the canvases, the caption-less buttons, the hidden test row
// and the Delete Tags list's Change share this empty body.
void Window1::Canvas1_Open(platform::Canvas*) {}
// Anything added to Canvas1_Open also runs for this canvas and for Canvas2.
void Window1::Canvas3_Open(platform::Canvas* canvas) { Canvas1_Open(canvas); }
void Window1::Canvas2_Open(platform::Canvas* canvas) { Canvas1_Open(canvas); }
// Choosing an entry starts nothing; BevelButton4 runs the deletion, without reading the list.
void Window1::PopupMenu1_Change(QComboBox*) {}
void Window1::HTMLview_Close(platform::HtmlViewer*) {}
void Window1::BevelButton15_Open(QToolButton*) {}
void Window1::BevelButton16_Open(QToolButton*) {}
void Window1::BevelButton17_Open(QToolButton*) {}
void Window1::BevelButton18_Open(QToolButton*) {}
void Window1::BevelButton19_Open(QToolButton*) {}
void Window1::BevelButton5_Open(QToolButton*) {}
void Window1::BevelButton5_Action(QToolButton*) {}
void Window1::BevelButton10_Open(QToolButton*) {}
void Window1::BevelButton11_Open(QToolButton*) {}
void Window1::BevelButton12_Open(QToolButton*) {}
void Window1::BevelButton8_Open(QToolButton*) {}
void Window1::TextField4_Open(QLineEdit*) {}

// Draws the outline, then a fill that begins at its inner edge, then the captions. On a canvas 200
// wide the pen covers x from 0 to 2 and from 198 to 200, and the fill covers 2 to 198, so neither
// hides the other. The width follows the canvas, while the height is fixed at 20.
void Window1::Canvas1_Paint(platform::Canvas* canvas, QPainter& g) {
    // The frame lies inside the bar: a pen 2 wide centred 1 pixel in.
    g.setPen(QPen(QColor(170, 170, 170), 2));
    // Without a brush drawRect paints the outline alone.
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRectF(1, 1, canvas->width() - 2, 18));
    g.fillRect(QRect(2, 2, canvas->width() - 4, 16), QColor(217, 217, 217));
    // drawText uses the pen's colour, so the frame's grey has to be replaced first.
    g.setPen(QColor(30, 30, 30));
    g.setFont(platform::runtimeFont(kHelvetica, 11, true));
    // The 14 is the baseline of the text, not its top.
    g.drawText(5, 14, QStringLiteral("         Size"));
    g.drawText(166, 14, QStringLiteral("Bytes"));
}

// The canvas shows its backdrop picture alone.
void Window1::Canvas3_Paint(platform::Canvas*, QPainter&) {}

void Window1::TabPanel1_Open(QTabWidget* panel) {
    setTextFont(panel, kHelvetica);
    setBold(panel, true);
    setTextSize(panel, 11);
}
void Window1::TabPanel2_Open(QTabWidget* panel) { TabPanel1_Open(panel); }

void Window1::GroupBox1_Open(QGroupBox* box) {
    setTextFont(box, kHelvetica);
    setBold(box, true);
    setTextSize(box, 11);
}
void Window1::GroupBox2_Open(QGroupBox* box) { GroupBox1_Open(box); }

void Window1::Label7_Open(QLabel* label) { setTextSize(label, 12); }

void Window1::Label5_Open(QLabel* label) {
    setTextFont(label, kHelvetica);
    setTextSize(label, 11);
}
void Window1::Label6_Open(QLabel* label) { Label5_Open(label); }

void Window1::Label8_Open(QLabel* label) {
    setTextFont(label, kHelvetica);
    setBold(label, true);
    setTextSize(label, 11);
}
void Window1::Label10_Open(QLabel* label) { Label8_Open(label); }

// The common look of the tool buttons: nine other Open handlers forward here, so a change reaches
// all ten buttons.
void Window1::PushButton4_Open(QToolButton* button) {
    setTextFont(button, kHelvetica);
    setTextSize(button, 12);
}
void Window1::PushButton3_Open(QToolButton* button) { PushButton4_Open(button); }
void Window1::BevelButton2_Open(QToolButton* button) { PushButton4_Open(button); }
void Window1::BevelButton4_Open(QToolButton* button) { PushButton4_Open(button); }
void Window1::BevelButton9_Open(QToolButton* button) { PushButton4_Open(button); }
void Window1::BevelButton3_Open(QToolButton* button) { PushButton4_Open(button); }
void Window1::BevelButton1_Open(QToolButton* button) { PushButton4_Open(button); }
void Window1::BevelButton13_Open(QToolButton* button) { PushButton4_Open(button); }
void Window1::BevelButton14_Open(QToolButton* button) { PushButton4_Open(button); }
void Window1::PushButton6_Open(QToolButton* button) { PushButton4_Open(button); }

// Bold and one size smaller than the tool buttons; PushButton5 shares it.
void Window1::PushButton2_Open(QPushButton* button) {
    setTextFont(button, kHelvetica);
    setBold(button, true);
    setTextSize(button, 11);
}
void Window1::PushButton5_Open(QPushButton* button) { PushButton2_Open(button); }

void Window1::CheckBox1_Open(QCheckBox* box) {
    setTextFont(box, kHelvetica);
    setTextSize(box, 11);
}
void Window1::CheckBox2_Open(QCheckBox* box) { CheckBox1_Open(box); }
void Window1::CheckBox3_Open(QCheckBox* box) { CheckBox1_Open(box); }
void Window1::CheckBox4_Open(QCheckBox* box) { CheckBox1_Open(box); }

void Window1::TextField2_Open(QLineEdit* field) { setTextSize(field, 12); }
void Window1::TextField3_Open(QLineEdit* field) { TextField2_Open(field); }

// Label1 and Label2 are line edits in spite of their names, so they can share this handler with
// TextField5.
void Window1::Label1_Open(QLineEdit* field) { setTextSize(field, 11); }
void Window1::TextField5_Open(QLineEdit* field) { Label1_Open(field); }
void Window1::Label2_Open(QLineEdit* field) { Label1_Open(field); }

void Window1::TextField1_Open(QLineEdit* field) {
    setTextSize(field, 11);
    // Later counts come from TextArea1_TextChange, so the field starts with the count of an empty
    // text.
    field->setText(QStringLiteral("0"));
}

void Window1::ComboBox1_Open(QComboBox* box) { setTextSize(box, 12); }

void Window1::PopupMenu1_Open(QComboBox* list) {
    setTextSize(list, 12);
    // Emptied first, so that running this again cannot list the entry twice.
    list->clear();
    list->addItem(QStringLiteral(" Delete All Tags"));
    list->setCurrentIndex(0);
}

// The GotFocus handlers record the field entered last in enfocus: 0 for the main text, 1 for
// Label1, 2 for TextField2 and 3 for TextField3. They write it only on gaining focus, so it keeps
// its value when focus moves to a control without such a handler.
void Window1::TextField2_GotFocus(QLineEdit*) { Module1::enfocus = 2; }
void Window1::TextField3_GotFocus(QLineEdit*) { Module1::enfocus = 3; }

// Starts the area empty under the label it already has, then applies the stored size and font. The
// size of 11 set first is replaced by the stored choice further down.
void Window1::TextArea1_Open(editor::TextArea* area) {
    setTextSize(area, 11);
    area->setBytes({}, area->label());
    area->setAcceptDrops(true);
    setTextSize(area, textSizeOfChoice(Module1::fn_dfsz));
    area->setFocus();
    // "System" stands for no font of the user's own, and the area then keeps the family it has.
    // The comparison is exact, so any other spelling is passed on as a family name.
    if (Module1::fn_defs != "System")
        setTextFont(area, QString::fromUtf8(Module1::fn_defs));
}

// Counts bytes, not characters: "é" in a UTF-8 text adds 2. TextField1 must exist before the first
// change is reported, as it is used unchecked.
void Window1::TextArea1_TextChange(editor::TextArea* area) { TextField1->setText(QString::number(area->byteLength())); }

void Window1::TextArea1_GotFocus(editor::TextArea*) { Module1::enfocus = 0; }
void Window1::Label1_GotFocus(QLineEdit*) { Module1::enfocus = 1; }

// A plain Qt widget refuses drops until this is set.
void Window1::HTMLview_Open(platform::HtmlViewer* view) { view->setAcceptDrops(true); }
