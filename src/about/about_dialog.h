#pragma once
// The about dialog: the program's logo, a read-only about text, the painted
// version line, "HomePage" and "Close".
//
// It is not modal, and at most one is open: the Help menu makes a new one
// only while none exists. Every way out closes and deletes it.

#include "platform/singlewindow.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QPainter;
class QToolButton;

namespace platform {
class Canvas;
class Form;
}  // namespace platform

namespace editor {
class TextArea;
}

class about_dialog : public platform::SingleWindow<about_dialog> {
    Q_OBJECT
public:
    ~about_dialog() override;

    // The about text, 17 lines each ended by CR LF.
    static QByteArray aboutText();

    // The controls, in the order of creation.
    platform::Canvas* Canvas1 = nullptr;     // the background, parent of the next four
    editor::TextArea* EditField1 = nullptr;  // the about text
    QToolButton* BevelButton2 = nullptr;     // "HomePage"
    QToolButton* BevelButton1 = nullptr;     // "Close"
    platform::Canvas* Canvas3 = nullptr;     // the version line
    platform::Canvas* Canvas2 = nullptr;     // the logo

    // The version text: vrifo as built, s_u the copy that is painted. The
    // Close event empties vrifo only.
    QString vrifo;
    QString s_u;

protected:
    void Event_Open() override;
    void Event_Close() override;

private:
    friend class platform::SingleWindow<about_dialog>;
    about_dialog();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void OpenControls();

    void EditField1_Open(editor::TextArea* area);
    void BevelButton2_Action(QToolButton* button);
    void BevelButton2_Open(QToolButton* button);
    void BevelButton1_Action(QToolButton* button);
    void Canvas3_Open(platform::Canvas* canvas);
    void Canvas3_Paint(platform::Canvas* canvas, QPainter& g);

    std::unique_ptr<platform::Form> m_form;
};
