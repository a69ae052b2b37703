// Handlers whose behaviour is built with the main window's commands, the
// HTML preview tab and the date rewrite; bound already, they do nothing yet.

#include "mainwindow/window1.h"

// Empty bodies give the bindings made in _CreateControls0 and _CreateControls1 a member function
// to call, so a button press, timer tick, load result or encodings choice that arrives here ends
// with no state changed. The parameters are unnamed because nothing reads them, but their types
// still follow the controls' classes: PushButton2 and PushButton5 take QPushButton, while
// PushButton3, PushButton4 and PushButton6 take QToolButton.
void Window1::PushButton4_Action(QToolButton*) {}
void Window1::PushButton3_Action(QToolButton*) {}
void Window1::BevelButton2_Action(QToolButton*) {}
void Window1::BevelButton4_Action(QToolButton*) {}
void Window1::HTMLview_Error(platform::HtmlViewer*, int, const QString&) {}
void Window1::HTMLview_DocumentComplete(platform::HtmlViewer*, const QString&) {}
void Window1::BevelButton9_Action(QToolButton*) {}
void Window1::BevelButton3_Action(QToolButton*) {}
void Window1::BevelButton1_Action(QToolButton*) {}
void Window1::BevelButton13_Action(QToolButton*) {}
void Window1::BevelButton14_Action(QToolButton*) {}
void Window1::BevelButton15_Action(QToolButton*) {}
void Window1::BevelButton16_Action(QToolButton*) {}
void Window1::BevelButton17_Action(QToolButton*) {}
void Window1::BevelButton18_Action(QToolButton*) {}
void Window1::ComboBox2_Change(QComboBox*) {}
// Reached from the window's closed signal, not from the box's own popup closing.
void Window1::ComboBox2_Close(QComboBox*) {}
void Window1::BevelButton19_Action(QToolButton*) {}
void Window1::PushButton2_Action(QPushButton*) {}
void Window1::PushButton5_Action(QPushButton*) {}
void Window1::Timer1_Action(platform::Timer*) {}
void Window1::BevelButton6_Action(QToolButton*) {}
void Window1::BevelButton7_Action(QToolButton*) {}
void Window1::PushButton6_Action(QToolButton*) {}
void Window1::BevelButton10_Action(QToolButton*) {}
void Window1::BevelButton11_Action(QToolButton*) {}
void Window1::BevelButton12_Action(QToolButton*) {}
void Window1::BevelButton8_Action(QToolButton*) {}
