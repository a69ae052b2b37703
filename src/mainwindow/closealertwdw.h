#pragma once
// The close-confirmation dialog "Alert". The main window makes a new one
// each time it is closed while a task runs and shows it modally; the
// dialog's answer goes into the main window's rrssll.
//
// What the dialog shows depends on the prompt state Module1::clowd_n; the
// main window asks in state 5: "Another Task is running now." with "Cancel"
// at the left and "Quit" at the right. Only "Quit" lets the main window
// close: in state 5 any other way out of the dialog (Escape, the window
// manager's close) answers "Cancel".

#include "platform/window.h"

#include <memory>

class QLabel;
class Window1;
class QPainter;
class QPushButton;

namespace platform {
class Canvas;
class Form;
}  // namespace platform

class closealertwdw : public platform::Window {
    Q_OBJECT
public:
    // Builds and places the dialog that asks on behalf of the main window
    // `asking`; show it with showModal().
    explicit closealertwdw(Window1& asking);
    ~closealertwdw() override;

    QLabel* StaticText1 = nullptr;        // the message
    QPushButton* PushButton1 = nullptr;   // right: "Quit" in state 5
    QPushButton* PushButton2 = nullptr;   // left: "Cancel" in state 5
    QPushButton* PushButton3 = nullptr;   // middle, hidden in state 5
    platform::Canvas* Canvas1 = nullptr;  // the caution icon

protected:
    void Event_Open() override;
    void Event_Close() override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();

    void PushButton1_Action(QPushButton* button);
    void PushButton1_Open(QPushButton* button);
    void PushButton2_Action(QPushButton* button);
    void PushButton3_Action(QPushButton* button);
    void Canvas1_Paint(platform::Canvas* canvas, QPainter& g);

    // Writes the answer into the main window in state 5, then closes.
    void answer(qint64 rrssll, const char* failureText);

    Window1& m_asking;
    std::unique_ptr<platform::Form> m_form;
    bool m_answered = false;
};
