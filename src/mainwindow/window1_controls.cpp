// Building the main window's controls from its tables and binding their
// events to the window's handlers.

#include "mainwindow/window1.h"
#include "mainwindow/window1_tables.h"

#include "editor/textarea.h"
#include "platform/controls/bind.h"
#include "platform/controls/canvas.h"
#include "platform/controls/form.h"
#include "platform/controls/htmlviewer.h"
#include "platform/controls/progresswheel.h"
#include "platform/controls/timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

// Creates the main window's controls from two tables, keeps typed pointers to them and routes
// their signals to Window1's handlers. Each _CreateControls method works in three dependent steps:
// m_form builds the controls of one table, the pointers are looked up by name, and the bindings
// then use those pointers. OpenControls hands the stored pointers to the Open handlers, so both
// create methods have to run before it. Handlers elsewhere in Window1 reach the controls through
// the same members, so a control's name and class here must agree with its table.
void Window1::_CreateControls0() {
    m_form->create(window1::kControls0);
    const platform::Form& f = *m_form;
    Canvas1 = f.get<platform::Canvas>("Canvas1");
    Canvas3 = f.get<platform::Canvas>("Canvas3");
    TabPanel1 = f.get<QTabWidget>("TabPanel1");
    Rectangle3 = f.get<QFrame>("Rectangle3");
    Canvas2 = f.get<platform::Canvas>("Canvas2");
    Label7 = f.get<QLabel>("Label7");
    TabPanel2 = f.get<QTabWidget>("TabPanel2");
    GroupBox1 = f.get<QGroupBox>("GroupBox1");
    // PushButton4 and PushButton3 are tool buttons despite their names, unlike PushButton2 and
    // PushButton5 in the second batch. Their handlers take QToolButton*, so a change of class here
    // needs the same change in those signatures.
    PushButton4 = f.get<QToolButton>("PushButton4");
    PushButton3 = f.get<QToolButton>("PushButton3");
    Label5 = f.get<QLabel>("Label5");
    Label6 = f.get<QLabel>("Label6");
    TextField2 = f.get<QLineEdit>("TextField2");
    TextField3 = f.get<QLineEdit>("TextField3");
    CheckBox1 = f.get<QCheckBox>("CheckBox1");
    CheckBox2 = f.get<QCheckBox>("CheckBox2");
    CheckBox3 = f.get<QCheckBox>("CheckBox3");
    BevelButton2 = f.get<QToolButton>("BevelButton2");
    GroupBox2 = f.get<QGroupBox>("GroupBox2");
    PopupMenu1 = f.get<QComboBox>("PopupMenu1");
    BevelButton4 = f.get<QToolButton>("BevelButton4");
    TextArea1 = f.get<editor::TextArea>("TextArea1");
    // A QLineEdit despite its name: a file dropped on the main text has its path written here, and
    // the field gets a focus handler below.
    Label1 = f.get<QLineEdit>("Label1");
    HTMLview = f.get<platform::HtmlViewer>("HTMLview");
    ComboBox1 = f.get<QComboBox>("ComboBox1");
    Label8 = f.get<QLabel>("Label8");
    BevelButton9 = f.get<QToolButton>("BevelButton9");
    BevelButton3 = f.get<QToolButton>("BevelButton3");
    BevelButton1 = f.get<QToolButton>("BevelButton1");
    Label10 = f.get<QLabel>("Label10");

    // The lambda captures the window, not the canvas, so Canvas1 is read from the member at each
    // paint. With this as the context object, Qt drops the connection when the window is
    // destroyed.
    connect(Canvas1, &platform::Canvas::Paint, this,
            platform::whileOpen(this, "Canvas1_Paint", [this](QPainter& g) { Canvas1_Paint(Canvas1, g); }));
    connect(Canvas3, &platform::Canvas::Paint, this,
            platform::whileOpen(this, "Canvas3_Paint", [this](QPainter& g) { Canvas3_Paint(Canvas3, g); }));
    platform::onAction(this, PushButton4, &Window1::PushButton4_Action);
    platform::onAction(this, PushButton3, &Window1::PushButton3_Action);
    platform::onGotFocus(this, TextField2, &Window1::TextField2_GotFocus);
    platform::onGotFocus(this, TextField3, &Window1::TextField3_GotFocus);
    platform::onAction(this, BevelButton2, &Window1::BevelButton2_Action);
    platform::onChange(this, PopupMenu1, &Window1::PopupMenu1_Change);
    platform::onAction(this, BevelButton4, &Window1::BevelButton4_Action);
    connect(TextArea1, &editor::TextArea::TextChange, this,
            platform::whileOpen(this, "TextArea1_TextChange", [this] { TextArea1_TextChange(TextArea1); }));
    platform::onGotFocus(this, TextArea1, &Window1::TextArea1_GotFocus);
    // This handler answers with a bool: true once something dropped has replaced the main text,
    // false when the drop left it as it was.
    platform::onDropObject(this, TextArea1, &Window1::TextArea1_DropObject);
    platform::onGotFocus(this, Label1, &Window1::Label1_GotFocus);
    // The viewer's Close handler hangs on the window's closed signal, not on a signal of the
    // viewer. It belongs to the closing itself, so it goes without the whileOpen wrapper used for
    // the paint and load events.
    connect(this, &Window::closed, this, [this] { HTMLview_Close(HTMLview); });
    connect(HTMLview, &platform::HtmlViewer::loadFinished, this,
            platform::whileOpen(this, "HTMLview_Error", [this](bool ok) {
                // loadFinished reports success and failure alike. With ok true nothing happens
                // here; with ok false the handler gets 0 and an empty QString, because the
                // signal's bool carries neither an error code nor a message.
                if (!ok)
                    HTMLview_Error(HTMLview, 0, QString());
            }));
    // A page's arrival has its own signal, which carries the URL. Work that depends on a loaded
    // page belongs in this handler, since the loadFinished binding above acts on failures alone.
    connect(HTMLview, &platform::HtmlViewer::DocumentComplete, this,
            platform::whileOpen(this, "HTMLview_DocumentComplete",
                                [this](const QString& url) { HTMLview_DocumentComplete(HTMLview, url); }));
    platform::onAction(this, BevelButton9, &Window1::BevelButton9_Action);
    platform::onAction(this, BevelButton3, &Window1::BevelButton3_Action);
    platform::onAction(this, BevelButton1, &Window1::BevelButton1_Action);
}

void Window1::_CreateControls1() {
    // The second table goes into the same m_form, and its names can be looked up only after this
    // call.
    m_form->create(window1::kControls1);
    const platform::Form& f = *m_form;
    Canvas4 = f.get<platform::Canvas>("Canvas4");
    BevelButton13 = f.get<QToolButton>("BevelButton13");
    BevelButton14 = f.get<QToolButton>("BevelButton14");
    BevelButton15 = f.get<QToolButton>("BevelButton15");
    BevelButton16 = f.get<QToolButton>("BevelButton16");
    BevelButton17 = f.get<QToolButton>("BevelButton17");
    BevelButton18 = f.get<QToolButton>("BevelButton18");
    ComboBox2 = f.get<QComboBox>("ComboBox2");
    BevelButton19 = f.get<QToolButton>("BevelButton19");
    TextField5 = f.get<QLineEdit>("TextField5");
    PushButton2 = f.get<QPushButton>("PushButton2");
    TextField1 = f.get<QLineEdit>("TextField1");
    PushButton5 = f.get<QPushButton>("PushButton5");
    // The timer is looked up by name like the visible controls. Event_Close sets its mode to 0
    // through this pointer.
    Timer1 = f.get<platform::Timer>("Timer1");
    ProgressBar1 = f.get<QProgressBar>("ProgressBar1");
    CheckBox4 = f.get<QCheckBox>("CheckBox4");
    ProgressWheel1 = f.get<platform::ProgressWheel>("ProgressWheel1");
    BevelButton6 = f.get<QToolButton>("BevelButton6");
    BevelButton7 = f.get<QToolButton>("BevelButton7");
    // Also a QLineEdit: the window's commands write their "Status : " messages into it with
    // setText.
    Label2 = f.get<QLineEdit>("Label2");
    PushButton6 = f.get<QToolButton>("PushButton6");
    BevelButton5 = f.get<QToolButton>("BevelButton5");
    BevelButton10 = f.get<QToolButton>("BevelButton10");
    BevelButton11 = f.get<QToolButton>("BevelButton11");
    BevelButton12 = f.get<QToolButton>("BevelButton12");
    BevelButton8 = f.get<QToolButton>("BevelButton8");
    TextField4 = f.get<QLineEdit>("TextField4");

    platform::onAction(this, BevelButton13, &Window1::BevelButton13_Action);
    platform::onAction(this, BevelButton14, &Window1::BevelButton14_Action);
    platform::onAction(this, BevelButton15, &Window1::BevelButton15_Action);
    platform::onAction(this, BevelButton16, &Window1::BevelButton16_Action);
    platform::onAction(this, BevelButton17, &Window1::BevelButton17_Action);
    platform::onAction(this, BevelButton18, &Window1::BevelButton18_Action);
    // This binding is already live when OpenControls runs, which is why ComboBox2_Open blocks the
    // box's signals while it fills the list; otherwise filling could pass for a choice by the
    // user.
    platform::onChange(this, ComboBox2, &Window1::ComboBox2_Change);
    // As with HTMLview, Close follows the window's closed signal and is bound without whileOpen.
    connect(this, &Window::closed, this, [this] { ComboBox2_Close(ComboBox2); });
    platform::onAction(this, BevelButton19, &Window1::BevelButton19_Action);
    platform::onAction(this, PushButton2, &Window1::PushButton2_Action);
    platform::onAction(this, PushButton5, &Window1::PushButton5_Action);
    connect(Timer1, &platform::Timer::Action, this,
            platform::whileOpen(this, "Timer1_Action", [this] { Timer1_Action(Timer1); }));
    platform::onAction(this, BevelButton6, &Window1::BevelButton6_Action);
    platform::onAction(this, BevelButton7, &Window1::BevelButton7_Action);
    platform::onAction(this, PushButton6, &Window1::PushButton6_Action);
    platform::onAction(this, BevelButton5, &Window1::BevelButton5_Action);
    platform::onAction(this, BevelButton10, &Window1::BevelButton10_Action);
    platform::onAction(this, BevelButton11, &Window1::BevelButton11_Action);
    platform::onAction(this, BevelButton12, &Window1::BevelButton12_Action);
    platform::onAction(this, BevelButton8, &Window1::BevelButton8_Action);
}

// The controls' Open events, in the order of creation, before the window's
// own Open.
void Window1::OpenControls() {
    // The handlers may use controls other than their own, so the pointers of both batches must be
    // set before this first call.
    Canvas1_Open(Canvas1);
    Canvas3_Open(Canvas3);
    TabPanel1_Open(TabPanel1);
    // Rectangle3 was looked up between TabPanel1 and Canvas2 but has no Open call, so the sequence
    // passes over it.
    Canvas2_Open(Canvas2);
    Label7_Open(Label7);
    TabPanel2_Open(TabPanel2);
    GroupBox1_Open(GroupBox1);
    PushButton4_Open(PushButton4);
    PushButton3_Open(PushButton3);
    Label5_Open(Label5);
    Label6_Open(Label6);
    TextField2_Open(TextField2);
    TextField3_Open(TextField3);
    CheckBox1_Open(CheckBox1);
    CheckBox2_Open(CheckBox2);
    CheckBox3_Open(CheckBox3);
    BevelButton2_Open(BevelButton2);
    GroupBox2_Open(GroupBox2);
    PopupMenu1_Open(PopupMenu1);
    BevelButton4_Open(BevelButton4);
    // Event_Open later reads the text size back from TextArea1 to mark the matching Font item, so
    // a size set during opening has to be in place by then.
    TextArea1_Open(TextArea1);
    Label1_Open(Label1);
    HTMLview_Open(HTMLview);
    ComboBox1_Open(ComboBox1);
    Label8_Open(Label8);
    BevelButton9_Open(BevelButton9);
    BevelButton3_Open(BevelButton3);
    BevelButton1_Open(BevelButton1);
    Label10_Open(Label10);
    // The second batch starts here; its first control, Canvas4, has no Open call.
    BevelButton13_Open(BevelButton13);
    BevelButton14_Open(BevelButton14);
    BevelButton15_Open(BevelButton15);
    BevelButton16_Open(BevelButton16);
    BevelButton17_Open(BevelButton17);
    BevelButton18_Open(BevelButton18);
    // Reaches beyond its own box: it also sets the label of TextArea1 to the stored encoding, so
    // it relies on the first batch.
    ComboBox2_Open(ComboBox2);
    BevelButton19_Open(BevelButton19);
    TextField5_Open(TextField5);
    PushButton2_Open(PushButton2);
    // Event_Open sets this field to "0" afterwards, so text put in it here would not last.
    TextField1_Open(TextField1);
    PushButton5_Open(PushButton5);
    // Timer1 and ProgressBar1 come before this box in the second batch and are passed over, as are
    // ProgressWheel1, BevelButton6 and BevelButton7 after it.
    CheckBox4_Open(CheckBox4);
    Label2_Open(Label2);
    PushButton6_Open(PushButton6);
    BevelButton5_Open(BevelButton5);
    BevelButton10_Open(BevelButton10);
    BevelButton11_Open(BevelButton11);
    BevelButton12_Open(BevelButton12);
    BevelButton8_Open(BevelButton8);
    TextField4_Open(TextField4);
}
