#pragma once
// The preferences window: logging, the renderer, the log's size limit and
// the default text encoding.
//
// At most one is open; asking for it while it is open returns it with the
// user's edits as they are. It opens showing the stored settings, and every
// way out ("Apply", "Cancel", the close box) closes and deletes it, so the
// next request builds a fresh one from the settings as they are then. Only
// "Apply" stores what the controls show; "Default" stores some defaults at
// once and only shows the others for a later "Apply".

#include "platform/singlewindow.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace platform {
class Form;
}

class prefwdw : public platform::SingleWindow<prefwdw> {
    Q_OBJECT
public:
    ~prefwdw() override;

    // The controls, in the order of creation.
    QPushButton* PushButton1 = nullptr;   // "Apply", the default button
    QPushButton* PushButton2 = nullptr;   // "Cancel"
    QToolButton* BevelButton1 = nullptr;  // "Default"
    QCheckBox* CheckBox1 = nullptr;       // "Log"
    QLabel* Label1 = nullptr;             // "Renderer"
    QComboBox* ComboBox1 = nullptr;       // "Native", "WebKit"
    QLineEdit* TextField1 = nullptr;      // the log's size limit in bytes
    QLabel* Label2 = nullptr;             // "Max Size"
    QLabel* Label3 = nullptr;             // "Bytes"
    QComboBox* ComboBox2 = nullptr;       // a separator, then the encodings: row = encoding number
    QLabel* Label4 = nullptr;             // "Encodings"

protected:
    void Event_Open() override;

private:
    friend class platform::SingleWindow<prefwdw>;
    prefwdw();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void OpenControls();

    void PushButton1_Action(QPushButton* button);
    void PushButton1_Open(QPushButton* button);
    void PushButton2_Action(QPushButton* button);
    void BevelButton1_Action(QToolButton* button);
    void BevelButton1_Open(QToolButton* button);
    void CheckBox1_Open(QCheckBox* box);
    void Label1_Open(QLabel* label);
    void ComboBox1_Open(QComboBox* box);
    void ComboBox2_Open(QComboBox* box);
    void ComboBox2_Close(QComboBox* box);

    std::unique_ptr<platform::Form> m_form;
};
