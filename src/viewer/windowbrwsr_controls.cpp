// Building the viewer's controls from its table and binding their events to
// the window's handlers.

#include "viewer/windowbrwsr.h"
#include "viewer/windowbrwsr_tables.h"

#include "platform/controls/bind.h"
#include "platform/controls/form.h"
#include "platform/controls/htmlviewer.h"
#include "platform/controls/progresswheel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QWebEnginePage>

// Turns the control table into live widgets, keeps a member pointer to each, and routes their
// signals to the window's handlers. The form creates the rows first; each control is then looked
// up by the name its row gives, so a name changed in the table must change here too. The
// connections follow the lookups because they use those pointers as senders. OpenControls uses the
// same pointers to set fonts and start values, so it must run after _CreateControls0.
void WindowBRWSR::_CreateControls0() {
    m_form->create(windowbrwsr::kControls);
    const platform::Form& f = *m_form;
    HTMLViewer1 = f.get<platform::HtmlViewer>("HTMLViewer1");
    ProgressWheel1 = f.get<platform::ProgressWheel>("ProgressWheel1");
    TextField1 = f.get<QLineEdit>("TextField1");
    BevelButton1 = f.get<QToolButton>("BevelButton1");
    ComboBox1 = f.get<QComboBox>("ComboBox1");
    Label1 = f.get<QLabel>("Label1");
    BevelButton2 = f.get<QToolButton>("BevelButton2");
    TextField2 = f.get<QLineEdit>("TextField2");
    ProgressBar1 = f.get<QProgressBar>("ProgressBar1");
    TextField3 = f.get<QLineEdit>("TextField3");
    BevelButton3 = f.get<QToolButton>("BevelButton3");
    BevelButton4 = f.get<QToolButton>("BevelButton4");
    BevelButton5 = f.get<QToolButton>("BevelButton5");
    BevelButton6 = f.get<QToolButton>("BevelButton6");
    BevelButton7 = f.get<QToolButton>("BevelButton7");

    connect(this, &Window::closed, this, [this] { HTMLViewer1_Close(HTMLViewer1); });
    connect(HTMLViewer1, &platform::HtmlViewer::loadFinished, this,
            platform::whileOpen(this, "HTMLViewer1_Error", [this](bool ok) {
                // The signal carries only a success flag, so a failure is passed on with code 0
                // and an empty text.
                if (!ok)
                    HTMLViewer1_Error(HTMLViewer1, 0, QString());
            }));
    // What a browser shows in its status bar: the address of the link under
    // the pointer.
    connect(HTMLViewer1->page(), &QWebEnginePage::linkHovered, this,
            platform::whileOpen(this, "HTMLViewer1_StatusChanged",
                                [this](const QString& status) { HTMLViewer1_StatusChanged(HTMLViewer1, status); }));
    // The title handler hands its text to HTMLViewer1_StatusChanged, so a change there affects
    // titles as well as hovered links.
    connect(HTMLViewer1, &platform::HtmlViewer::titleChanged, this,
            platform::whileOpen(this, "HTMLViewer1_TitleChanged",
                                [this](const QString& title) { HTMLViewer1_TitleChanged(HTMLViewer1, title); }));
    // Back and Forward start disabled in their table rows; this handler sets both from the page's
    // history.
    connect(HTMLViewer1, &platform::HtmlViewer::DocumentComplete, this,
            platform::whileOpen(this, "HTMLViewer1_DocumentComplete",
                                [this](const QString& url) { HTMLViewer1_DocumentComplete(HTMLViewer1, url); }));
    platform::onGotFocus(this, TextField1, &WindowBRWSR::TextField1_GotFocus);
    connect(TextField1, &QLineEdit::selectionChanged, this,
            platform::whileOpen(this, "TextField1_SelChange", [this] { TextField1_SelChange(TextField1); }));
    // Nothing here disables a button during a load, so the handlers decide for themselves: 3, 4
    // and 5 return early while rrnW2 is set, the others do not test it.
    platform::onAction(this, BevelButton1, &WindowBRWSR::BevelButton1_Action);
    platform::onAction(this, BevelButton2, &WindowBRWSR::BevelButton2_Action);
    platform::onAction(this, BevelButton3, &WindowBRWSR::BevelButton3_Action);
    platform::onAction(this, BevelButton4, &WindowBRWSR::BevelButton4_Action);
    platform::onAction(this, BevelButton5, &WindowBRWSR::BevelButton5_Action);
    platform::onAction(this, BevelButton6, &WindowBRWSR::BevelButton6_Action);
    platform::onAction(this, BevelButton7, &WindowBRWSR::BevelButton7_Action);
}

// The controls' Open events, in the order of creation, before the window's
// own Open.
void WindowBRWSR::OpenControls() {
    // More than appearance: this registers the page view for drops.
    HTMLViewer1_Open(HTMLViewer1);
    TextField1_Open(TextField1);
    BevelButton1_Open(BevelButton1);
    ComboBox1_Open(ComboBox1);
    Label1_Open(Label1);
    // ProgressWheel1, BevelButton2 and ProgressBar1 get no call in this sequence and keep what
    // their rows gave them.
    TextField2_Open(TextField2);
    // Also puts the starting "0" in the byte size field, whose row has no caption.
    TextField3_Open(TextField3);
    BevelButton3_Open(BevelButton3);
    BevelButton4_Open(BevelButton4);
    BevelButton5_Open(BevelButton5);
    BevelButton6_Open(BevelButton6);
    BevelButton7_Open(BevelButton7);
}
