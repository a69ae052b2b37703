#pragma once
// The main window: the editor of the main text.
//
// Its 57 controls are rows of the design tables in window1_tables.cpp, built
// by window1_controls.cpp; each is a typed member named after the control.
// Each control event runs the handler named after the control and the event
// (TextArea1_TextChange). The procedures that drive the window (the working
// state, the task runner, search, open and save) take it as a parameter.

#include "app/windows.h"
#include "platform/core/busy_flag.h"
#include "platform/singlewindow.h"

#include <memory>
#include <optional>

#include "text/date_rewrite.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPainter;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace window1 {
class DateRewriteTask;
}

namespace platform {
class Canvas;
class Form;
class HtmlViewer;
class ProgressWheel;
class Timer;
}  // namespace platform

namespace editor {
class TextArea;
}

class Window1 : public platform::SingleWindow<Window1>, public app::MainWindowPort {
    Q_OBJECT
public:
    ~Window1() override;

    // The close prompt's answer: 0 lets the close go on ("Quit"), 1 keeps
    // the window open ("Cancel").
    qint64 rrssll = 0;

    // Another window's choice of an encodings row (the preferences' "Apply").
    void selectEncodingRow(int row) override;

    // Menu commands chosen in this window's menus.
    bool handleMenu(const QString& itemName, int itemIndex) override;
    void Event_EnableMenuItems() override;

    // The controls, in the order of creation. First group:
    platform::Canvas* Canvas1 = nullptr;       // header bar around the byte count
    platform::Canvas* Canvas3 = nullptr;       // picture at the bar's left end
    QTabWidget* TabPanel1 = nullptr;           // "Edit Bookmarks", "HTML Viewer"
    QFrame* Rectangle3 = nullptr;              // working overlay's frame
    platform::Canvas* Canvas2 = nullptr;       // working overlay's picture
    QLabel* Label7 = nullptr;                  // working overlay's caption
    QTabWidget* TabPanel2 = nullptr;           // "Edit Bookmarks", "Replace All"
    QGroupBox* GroupBox1 = nullptr;            // "Rewrite"
    QToolButton* PushButton4 = nullptr;        // "Rewrite ADD_DATE"
    QToolButton* PushButton3 = nullptr;        // "Rewrite LAST_MODIFIED"
    QLabel* Label5 = nullptr;                  // "Search for"
    QLabel* Label6 = nullptr;                  // "Replace with"
    QLineEdit* TextField2 = nullptr;           // search pattern
    QLineEdit* TextField3 = nullptr;           // replacement
    QCheckBox* CheckBox1 = nullptr;            // "Replace All"
    QCheckBox* CheckBox2 = nullptr;            // "Case Sensitive"
    QCheckBox* CheckBox3 = nullptr;            // the dot matches CR and LF
    QToolButton* BevelButton2 = nullptr;       // "Replace"
    QGroupBox* GroupBox2 = nullptr;            // "Delete Tags"
    QComboBox* PopupMenu1 = nullptr;           // " Delete All Tags"
    QToolButton* BevelButton4 = nullptr;       // "Apply"
    editor::TextArea* TextArea1 = nullptr;     // the main text
    QLineEdit* Label1 = nullptr;               // path of the imported file
    platform::HtmlViewer* HTMLview = nullptr;  // HTML preview
    QComboBox* ComboBox1 = nullptr;            // renderer: "Native", "WebKit"
    QLabel* Label8 = nullptr;                  // "Renderer"
    QToolButton* BevelButton9 = nullptr;       // "Clear"
    QToolButton* BevelButton3 = nullptr;       // "Copy"
    QToolButton* BevelButton1 = nullptr;       // "paste"
    QLabel* Label10 = nullptr;                 // "Source"
    // Second group:
    platform::Canvas* Canvas4 = nullptr;   // picture beside "Source"
    QToolButton* BevelButton13 = nullptr;  // "Open HTML File"
    QToolButton* BevelButton14 = nullptr;  // "BLANK PAGE"
    QToolButton* BevelButton15 = nullptr;  // preview text smaller
    QToolButton* BevelButton16 = nullptr;  // preview text larger
    QToolButton* BevelButton17 = nullptr;  // back
    QToolButton* BevelButton18 = nullptr;  // forward
    QComboBox* ComboBox2 = nullptr;        // text encodings
    QToolButton* BevelButton19 = nullptr;  // connect to the typed address
    QLineEdit* TextField5 = nullptr;       // address
    QPushButton* PushButton2 = nullptr;    // "Close"
    QLineEdit* TextField1 = nullptr;       // byte count
    QPushButton* PushButton5 = nullptr;    // "Save"
    platform::Timer* Timer1 = nullptr;     // hands the date rewrite back
    QProgressBar* ProgressBar1 = nullptr;
    QCheckBox* CheckBox4 = nullptr;  // "(source) Backup to Clipboard"
    platform::ProgressWheel* ProgressWheel1 = nullptr;
    QToolButton* BevelButton6 = nullptr;   // opens the HTML viewer window
    QToolButton* BevelButton7 = nullptr;   // opens the preferences
    QLineEdit* Label2 = nullptr;           // status line
    QToolButton* PushButton6 = nullptr;    // "Stop"
    QToolButton* BevelButton5 = nullptr;   // hidden: "Rendering"
    QToolButton* BevelButton10 = nullptr;  // hidden test row: "Reset"
    QToolButton* BevelButton11 = nullptr;  // "ichi reset"
    QToolButton* BevelButton12 = nullptr;  // "Search"
    QToolButton* BevelButton8 = nullptr;   // "SearchAll"
    QLineEdit* TextField4 = nullptr;       // search text of the test row

protected:
    void Event_Open() override;
    bool Event_CancelClose() override;
    void Event_Close() override;

private:
    friend class platform::SingleWindow<Window1>;
    Window1();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void OpenControls();

    // Menu handlers and the text size of the main text.
    bool _FileOpen_Action();
    bool _FileSave_Action();
    bool _FileClose_Action();
    bool _EditSelectAll_Action();
    bool _FontMenu_Action();
    bool _FontSize_Action(int index);
    bool _fsize9_Action();
    bool _fsize10_Action();
    bool _fsize11_Action();
    bool _fsize12_Action();
    bool _fsize14_Action();
    bool _fsize18_Action();
    bool editFocused(const QString& itemName);
    void chg_f_size(int size);

    // Control events, in the order of the controls.
    void Canvas1_Open(platform::Canvas* canvas);
    void Canvas1_Paint(platform::Canvas* canvas, QPainter& g);
    void Canvas3_Open(platform::Canvas* canvas);
    void Canvas3_Paint(platform::Canvas* canvas, QPainter& g);
    void TabPanel1_Open(QTabWidget* panel);
    void Canvas2_Open(platform::Canvas* canvas);
    void Label7_Open(QLabel* label);
    void TabPanel2_Open(QTabWidget* panel);
    void GroupBox1_Open(QGroupBox* box);
    void PushButton4_Action(QToolButton* button);
    void PushButton4_Open(QToolButton* button);
    void PushButton3_Action(QToolButton* button);
    void PushButton3_Open(QToolButton* button);
    void Label5_Open(QLabel* label);
    void Label6_Open(QLabel* label);
    void TextField2_Open(QLineEdit* field);
    void TextField2_GotFocus(QLineEdit* field);
    void TextField3_Open(QLineEdit* field);
    void TextField3_GotFocus(QLineEdit* field);
    void CheckBox1_Open(QCheckBox* box);
    void CheckBox2_Open(QCheckBox* box);
    void CheckBox3_Open(QCheckBox* box);
    void BevelButton2_Action(QToolButton* button);
    void BevelButton2_Open(QToolButton* button);
    void GroupBox2_Open(QGroupBox* box);
    void PopupMenu1_Change(QComboBox* list);
    void PopupMenu1_Open(QComboBox* list);
    void BevelButton4_Action(QToolButton* button);
    void BevelButton4_Open(QToolButton* button);
    void TextArea1_Open(editor::TextArea* area);
    void TextArea1_TextChange(editor::TextArea* area);
    void TextArea1_GotFocus(editor::TextArea* area);
    // Whether the drop was taken: something dropped became the main text.
    bool TextArea1_DropObject(editor::TextArea* area, const QMimeData& obj);
    void Label1_Open(QLineEdit* field);
    void Label1_GotFocus(QLineEdit* field);
    void HTMLview_Close(platform::HtmlViewer* view);
    void HTMLview_Open(platform::HtmlViewer* view);
    void HTMLview_Error(platform::HtmlViewer* view, int errorNumber, const QString& errorMessage);
    void HTMLview_DocumentComplete(platform::HtmlViewer* view, const QString& url);
    void ComboBox1_Open(QComboBox* box);
    void Label8_Open(QLabel* label);
    void BevelButton9_Action(QToolButton* button);
    void BevelButton9_Open(QToolButton* button);
    void BevelButton3_Action(QToolButton* button);
    void BevelButton3_Open(QToolButton* button);
    void BevelButton1_Action(QToolButton* button);
    void BevelButton1_Open(QToolButton* button);
    void Label10_Open(QLabel* label);
    void BevelButton13_Open(QToolButton* button);
    void BevelButton13_Action(QToolButton* button);
    void BevelButton14_Action(QToolButton* button);
    void BevelButton14_Open(QToolButton* button);
    void BevelButton15_Open(QToolButton* button);
    void BevelButton15_Action(QToolButton* button);
    void BevelButton16_Open(QToolButton* button);
    void BevelButton16_Action(QToolButton* button);
    void BevelButton17_Open(QToolButton* button);
    void BevelButton17_Action(QToolButton* button);
    void BevelButton18_Open(QToolButton* button);
    void BevelButton18_Action(QToolButton* button);
    void ComboBox2_Change(QComboBox* box);
    void ComboBox2_Open(QComboBox* box);
    void ComboBox2_Close(QComboBox* box);
    void BevelButton19_Action(QToolButton* button);
    void BevelButton19_Open(QToolButton* button);
    void TextField5_Open(QLineEdit* field);
    void PushButton2_Action(QPushButton* button);
    void PushButton2_Open(QPushButton* button);
    void TextField1_Open(QLineEdit* field);
    void PushButton5_Action(QPushButton* button);
    void PushButton5_Open(QPushButton* button);
    void Timer1_Action(platform::Timer* timer);
    void CheckBox4_Open(QCheckBox* box);
    void BevelButton6_Action(QToolButton* button);
    void BevelButton7_Action(QToolButton* button);
    void Label2_Open(QLineEdit* field);
    void PushButton6_Action(QToolButton* button);
    void PushButton6_Open(QToolButton* button);
    void BevelButton5_Open(QToolButton* button);
    void BevelButton5_Action(QToolButton* button);
    void BevelButton10_Action(QToolButton* button);
    void BevelButton10_Open(QToolButton* button);
    void BevelButton11_Action(QToolButton* button);
    void BevelButton11_Open(QToolButton* button);
    void BevelButton12_Action(QToolButton* button);
    void BevelButton12_Open(QToolButton* button);
    void BevelButton8_Action(QToolButton* button);
    void BevelButton8_Open(QToolButton* button);
    void TextField4_Open(QLineEdit* field);

    // The date rewrite: started by the two Rewrite buttons, stopped by Stop,
    // handed back by the timer, cancelled by closing.
    void startRewrite(QToolButton* pressed, text::DateField field);
    void rewriteFinished(const QString& error);
    void stopRewrite(bool failed = false);
    void cancelRewrite();

    std::unique_ptr<platform::Form> m_form;
    std::unique_ptr<window1::DateRewriteTask> m_rewrite;
    // The main text, taken by the rewrite from its start until its
    // hand-back, Stop's included, or the window's close.
    std::optional<platform::BusyFlag::Hold> m_rewriteHold;
    int m_encodingRowShown = 0;  // the encodings box's row the main text's label was last chosen with
};
