#pragma once
// The HTML viewer window: one page shown from a local file, a dropped file,
// a typed address or the blank page, with history, zoom and a status line.
//
// Its 15 controls are built from the design table of windowbrwsr_tables.cpp;
// each is a typed member named after the control. Each control event runs the
// handler named after the control and the event (BevelButton2_Action).

#include "platform/singlewindow.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QProgressBar;
class QToolButton;

namespace platform {
class Form;
class HtmlViewer;
class ProgressWheel;
}  // namespace platform

class WindowBRWSR : public platform::SingleWindow<WindowBRWSR> {
    Q_OBJECT
public:
    ~WindowBRWSR() override;

    // The viewer's own busy flag: set while one of its loads runs, so that
    // "BLANK PAGE", Back, Forward and drops start no second one.
    bool rrnW2 = false;

    // Menu commands of the shared menu bar while this window is in front.
    bool handleMenu(const QString& itemName, int itemIndex) override;
    void Event_EnableMenuItems() override;

    // The controls, in the order of creation.
    platform::HtmlViewer* HTMLViewer1 = nullptr;  // the page view
    platform::ProgressWheel* ProgressWheel1 = nullptr;
    QLineEdit* TextField1 = nullptr;       // address
    QToolButton* BevelButton1 = nullptr;   // "Open HTML File"
    QComboBox* ComboBox1 = nullptr;        // renderer: "Native", "WebKit"
    QLabel* Label1 = nullptr;              // "Renderer"
    QToolButton* BevelButton2 = nullptr;   // connect to the typed address
    QLineEdit* TextField2 = nullptr;       // status line
    QProgressBar* ProgressBar1 = nullptr;  // inside the status line
    QLineEdit* TextField3 = nullptr;       // byte size
    QToolButton* BevelButton3 = nullptr;   // "BLANK PAGE"
    QToolButton* BevelButton4 = nullptr;   // back
    QToolButton* BevelButton5 = nullptr;   // forward
    QToolButton* BevelButton6 = nullptr;   // page text smaller
    QToolButton* BevelButton7 = nullptr;   // page text larger

protected:
    void Event_Open() override;
    void Event_Close() override;

private:
    friend class platform::SingleWindow<WindowBRWSR>;
    WindowBRWSR();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void OpenControls();

    // Menu handlers.
    bool _FileOpen_Action();
    bool _FileClose_Action();
    bool _FontMenu_Action();
    bool editFocused(const QString& itemName);

    // Loading: the one open command of the button and the File menu, the
    // renderer choice applied before every load, history, the byte size.
    void openHtmlFile();
    void loadInView(const QString& address);
    void goInHistory(void (platform::HtmlViewer::*go)());
    qint64 calcfilesize(const QString& path);

    // Files dropped on the window.
    void takeDropsOn(QWidget* target);
    // Whether the drop was taken: a dropped file loaded.
    bool Event_DropObject(const QMimeData& obj);
    bool dropItem(const QString& path);
    void drop_html(const QString& path);

    // Control events, in the order of the controls.
    void HTMLViewer1_Close(platform::HtmlViewer* view);
    void HTMLViewer1_Open(platform::HtmlViewer* view);
    void HTMLViewer1_Error(platform::HtmlViewer* view, int errorNumber, const QString& errorMessage);
    void HTMLViewer1_StatusChanged(platform::HtmlViewer* view, const QString& status);
    void HTMLViewer1_TitleChanged(platform::HtmlViewer* view, const QString& title);
    void HTMLViewer1_DocumentComplete(platform::HtmlViewer* view, const QString& url);
    void TextField1_Open(QLineEdit* field);
    void TextField1_GotFocus(QLineEdit* field);
    void TextField1_SelChange(QLineEdit* field);
    void BevelButton1_Open(QToolButton* button);
    void BevelButton1_Action(QToolButton* button);
    void ComboBox1_Open(QComboBox* box);
    void Label1_Open(QLabel* label);
    void BevelButton2_Action(QToolButton* button);
    void TextField2_Open(QLineEdit* field);
    void TextField3_Open(QLineEdit* field);
    void BevelButton3_Action(QToolButton* button);
    void BevelButton3_Open(QToolButton* button);
    void BevelButton4_Open(QToolButton* button);
    void BevelButton4_Action(QToolButton* button);
    void BevelButton5_Open(QToolButton* button);
    void BevelButton5_Action(QToolButton* button);
    void BevelButton6_Open(QToolButton* button);
    void BevelButton6_Action(QToolButton* button);
    void BevelButton7_Open(QToolButton* button);
    void BevelButton7_Action(QToolButton* button);

    std::unique_ptr<platform::Form> m_form;
};
