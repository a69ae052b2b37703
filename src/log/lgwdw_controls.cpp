// The log window's controls: the design table, their creation and event
// bindings, and their Open handlers (fonts and first contents).

#include "log/lgwdw.h"

#include "app/pictures.h"
#include "editor/textarea.h"
#include "platform/controls/bind.h"
#include "platform/controls/fonts.h"
#include "platform/controls/form.h"
#include "platform/controls/listbox.h"
#include "platform/guards.h"

#include <QLineEdit>
#include <QToolButton>

#include <array>
#include <optional>

namespace {

using enum platform::Kind;
using enum platform::Lock;

// One row per control, in the order of creation. Unless a row says
// otherwise: design font "Consolas" at the default size, black text.
// clang-format off
const std::array<platform::DesignRow, 8> kControls = {{
    {.kind = ListBox, .name = "ListBox1", .left = 8, .top = 32, .width = 98, .height = 210,
     .locks = Left | Top | Bottom, .font = "System", .size = 9, .bold = true, .tabIndex = 0, .rowHeight = 22,
     .accessibleName = "Log pages"},
    {.kind = TextArea, .name = "EditField1", .left = 114, .top = 32, .width = 419, .height = 210,
     .locks = Left | Top | Right | Bottom, .font = "System", .size = 9, .backColor = 0xFFFFFF, .tabIndex = 1,
     .index = 0, .readOnly = true, .hideSelection = true, .scrollbarVertical = true, .accessibleName = "Network log",
     .make = editor::TextArea::make},
    {.kind = TextArea, .name = "EditField1", .left = 114, .top = 32, .width = 419, .height = 210,
     .locks = Left | Top | Right | Bottom, .font = "System", .size = 9, .backColor = 0xFFFFFF, .tabIndex = 2,
     .index = 1, .readOnly = true, .hideSelection = true, .scrollbarVertical = true, .accessibleName = "System log",
     .make = editor::TextArea::make},
    {.kind = TextField, .name = "TextField1", .left = -2, .top = 248, .width = 460, .height = 22,
     .locks = Left | Right | Bottom, .caption = "Status :", .textColor = 0x4C4C4C, .backColor = 0xFFFAEA,
     .tabIndex = 10, .accessibleName = "Status"},
    {.kind = TextField, .name = "TextField2", .left = 114, .top = 6, .width = 344, .height = 23,
     .locks = Left | Top | Right, .backColor = 0xD9D9D9, .tabIndex = 11,
     .accessibleName = "Shown page"},
    {.kind = TextField, .name = "TextField3", .left = 8, .top = 6, .width = 98, .height = 23,
     .caption = " Log", .backColor = 0xD9D9D9, .tabIndex = 12,
     .accessibleName = "Log"},
    {.kind = BevelButton, .name = "BevelButton1", .left = 462, .top = 247, .width = 76, .height = 24,
     .locks = Right | Bottom, .caption = "Copy", .backColor = 0xE7E7E7, .tabIndex = 13,
     .picture = Pictures::fileic1},
    {.kind = BevelButton, .name = "BevelButton2", .left = 462, .top = 5, .width = 76, .height = 24,
     .locks = Top | Right, .caption = "Clear", .backColor = 0xE8E8E8, .tabIndex = 14,
     .picture = Pictures::mgb2new2},
}};
// clang-format on

const QString kHelvetica = QStringLiteral("Helvetica");

}  // namespace

void lgwdw::_CreateControls0() {
    m_form->create(kControls);
    const platform::Form& f = *m_form;
    ListBox1 = f.get<platform::ListBox>("ListBox1");
    m_pages[0] = std::make_unique<LogPage>(f.get<editor::TextArea>("EditField1", 0));
    m_pages[1] = std::make_unique<LogPage>(f.get<editor::TextArea>("EditField1", 1));
    TextField1 = f.get<QLineEdit>("TextField1");
    TextField2 = f.get<QLineEdit>("TextField2");
    TextField3 = f.get<QLineEdit>("TextField3");
    BevelButton1 = f.get<QToolButton>("BevelButton1");
    BevelButton2 = f.get<QToolButton>("BevelButton2");

    // The page list's other events and the pages' keys are the controls'
    // own: the window adds nothing to them.
    platform::onChange(this, ListBox1, &lgwdw::ListBox1_Change);
    platform::onAction(this, BevelButton1, &lgwdw::BevelButton1_Action);
    platform::onAction(this, BevelButton2, &lgwdw::BevelButton2_Action);
}

// The controls' Open events, in the order of creation, before the window's
// own Open.
void lgwdw::OpenControls() {
    ListBox1_Open(ListBox1);
    EditField1_Open(EditField1(0));
    EditField1_Open(EditField1(1));
    TextField1_Open(TextField1);
    TextField2_Open(TextField2);
    TextField3_Open(TextField3);
    BevelButton1_Open(BevelButton1);
    BevelButton2_Open(BevelButton2);
}

void lgwdw::ListBox1_Open(platform::ListBox* list) {
    platform::guarded("Err. (logwdw_opnlistbx).", [list] {
        list->addRow(QStringLiteral("Network"));
        list->setRowPicture(list->lastIndex(), Pictures::sy7new2());
        list->addRow(QStringLiteral("System"));
        list->setRowPicture(list->lastIndex(), Pictures::ne7new());
    });
}

// Both pages take their size from the stored text-size choice (a choice
// without a size keeps the design size) and, unless it is "System", the
// stored font.
void lgwdw::EditField1_Open(editor::TextArea* area) {
    platform::guarded("Err. (logwdw_editfopn).", [area] {
        if (const std::optional<int> size = pageSizeOfChoice(Module1::fn_dfsz))
            platform::setTextSize(area, *size);
        if (Module1::fn_defs != "System")
            platform::setTextFont(area, QString::fromUtf8(Module1::fn_defs));
    });
}

void lgwdw::TextField1_Open(QLineEdit* field) { platform::setTextSize(field, 11); }

void lgwdw::TextField2_Open(QLineEdit* field) {
    platform::setTextFont(field, kHelvetica);
    platform::setBold(field, true);
    platform::setTextSize(field, 11);
}
void lgwdw::TextField3_Open(QLineEdit* field) { TextField2_Open(field); }

void lgwdw::BevelButton1_Open(QToolButton* button) {
    platform::setTextFont(button, kHelvetica);
    platform::setTextSize(button, 12);
}
void lgwdw::BevelButton2_Open(QToolButton* button) { BevelButton1_Open(button); }
