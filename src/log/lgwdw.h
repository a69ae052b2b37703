#pragma once
// The log window "Log": the Network and System pages, the page list that
// chooses the shown one, Copy, Clear, File > "Save as..." and the text size
// of the pages.
//
// While the window is closed the page texts wait in Module1::Log_hozN and
// Module1::Log_hozE; opening moves them into the pages and closing moves
// them back, so no entry is lost either way. While it is open the error log
// (Module1::log_errw) writes to its System page. Module1::fcs_lg names the
// shown page (0 Network, 1 System) for the whole run.

#include "app/core/module1.h"
#include "log/logpage.h"
#include "platform/singlewindow.h"

#include <memory>
#include <optional>

class QAction;
class QLineEdit;
class QToolButton;

namespace platform {
class Form;
class ListBox;
}  // namespace platform

namespace editor {
class TextArea;
}

class lgwdw : public platform::SingleWindow<lgwdw> {
    Q_OBJECT
public:
    ~lgwdw() override;

    // Menu commands chosen in this window's menus.
    bool handleMenu(const QString& itemName, int itemIndex) override;
    void Event_EnableMenuItems() override;

    // The controls, in the order of creation.
    platform::ListBox* ListBox1 = nullptr;  // the page list: "Network", "System"
    // The page with that index, 0 Network or 1 System (std::out_of_range for
    // any other), and the text area that shows it.
    LogPage& page(Module1::Integer index);
    editor::TextArea* EditField1(Module1::Integer index) { return page(index).view(); }
    QLineEdit* TextField1 = nullptr;      // status line
    QLineEdit* TextField2 = nullptr;      // heading of the shown page
    QLineEdit* TextField3 = nullptr;      // caption " Log"
    QToolButton* BevelButton1 = nullptr;  // "Copy"
    QToolButton* BevelButton2 = nullptr;  // "Clear"

    // What stores the window's bounds in Module1 when it closes. The program
    // keeps Module1::storeBounds; tests swap it to act out a failure.
    using StoreBounds = void (*)(const platform::Window&, Module1::Integer&, Module1::Integer&, Module1::Integer&,
                                 Module1::Integer&);
    static StoreBounds boundsStore;

protected:
    void Event_Open() override;
    void Event_Close() override;
    void Event_Activate() override;

private:
    friend class platform::SingleWindow<lgwdw>;
    lgwdw();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void OpenControls();

    // Control events, in the order of the controls.
    void ListBox1_Open(platform::ListBox* list);
    void ListBox1_Change(platform::ListBox* list);
    void EditField1_Open(editor::TextArea* area);
    void TextField1_Open(QLineEdit* field);
    void TextField2_Open(QLineEdit* field);
    void TextField3_Open(QLineEdit* field);
    void BevelButton1_Action(QToolButton* button);
    void BevelButton1_Open(QToolButton* button);
    void BevelButton2_Action(QToolButton* button);
    void BevelButton2_Open(QToolButton* button);

    // Menu commands.
    bool _FileClose_Action();
    bool _EditSelectAll_Action();
    bool _fsize9_Action();
    bool _fsize10_Action();
    bool _fsize12_Action();
    bool _fsize14_Action();
    bool _fsize18_Action();
    bool _FileSave_Action();
    bool _fsize11_Action();
    bool _FontSize_Action(int index);
    bool _FontMenu_Action();

    // Performs an Edit command on the focused text control of this window;
    // false when the item is none or no text control has the focus.
    bool editFocused(const QString& itemName);
    // A Font Size item of this window's menus, which shows a check mark.
    QAction* sizeItem(const char* name);
    // Both pages at a text size; the shown page stays shown.
    void chg_f_size(int size);
    // Clears the check marks of the six Font Size items.
    void f_sze_of();
    // Shows page n, hides the other and names the shown page in the heading.
    void enb_flds(Module1::Integer n);

    // The pages' text size for a stored text-size choice 1 to 5; none for
    // any other choice.
    static std::optional<int> pageSizeOfChoice(Module1::Integer choice);
    // A Font Size command: both pages at the size, its item alone checked.
    bool chooseSize(int size);
    // Checks the Font Size item of the size, unless it is checked already.
    void markSize(int size);

    std::unique_ptr<platform::Form> m_form;
    std::unique_ptr<LogPage> m_pages[2];
};
