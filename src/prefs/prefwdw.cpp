// Building the preferences window: its frame, its controls from the design
// table, and the controls' Open handlers (fonts and the encodings list).

#include "prefs/prefwdw.h"

#include "app/pictures.h"
#include "platform/controls/bind.h"
#include "platform/controls/design.h"
#include "platform/controls/fonts.h"
#include "platform/controls/form.h"
#include "platform/guards.h"
#include "text/encodings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <array>

namespace {

constexpr QSize kDesignSize(392, 300);

using enum platform::Kind;
using enum platform::Lock;

// One row per control, in the order of creation. Unless a row says
// otherwise: locked left and top, "Consolas" at the default size.
// clang-format off
const std::array<platform::DesignRow, 11> kControls = {{
    {.kind = PushButton, .name = "PushButton1", .left = 296, .top = 257, .width = 80, .height = 24,
     .locks = Right | Bottom, .caption = "Apply", .font = "Geneva", .size = 10, .bold = true, .tabIndex = 0,
     .defaultButton = true},
    {.kind = PushButton, .name = "PushButton2", .left = 196, .top = 257, .width = 80, .height = 24,
     .locks = Right | Bottom, .caption = "Cancel", .font = "Geneva", .size = 10, .bold = true, .tabIndex = 1},
    {.kind = BevelButton, .name = "BevelButton1", .left = 20, .top = 253, .width = 110, .height = 30,
     .locks = Left | Bottom, .caption = "Default", .font = "Helvetica", .size = 9, .bold = true,
     .backColor = 0xE9E9E9, .tabIndex = 3, .acceptFocus = false, .picture = Pictures::ne7new},
    {.kind = CheckBox, .name = "CheckBox1", .left = 60, .top = 43, .width = 52, .height = 20,
     .caption = "Log", .tabIndex = 4},
    {.kind = Label, .name = "Label1", .left = 60, .top = 101, .width = 63, .height = 20,
     .caption = "Renderer", .tabIndex = 5},
    {.kind = ComboBox, .name = "ComboBox1", .left = 126, .top = 100, .width = 108, .height = 22,
     .caption = "Native\r\nWebKit", .tabIndex = 6, .listIndex = 0, .accessibleName = "Renderer"},
    {.kind = TextField, .name = "TextField1", .left = 198, .top = 43, .width = 80, .height = 22,
     .backColor = 0xFFFFFF, .tabIndex = 7, .accessibleName = "Max Size"},
    {.kind = Label, .name = "Label2", .left = 134, .top = 45, .width = 62, .height = 20,
     .caption = "Max Size", .tabIndex = 8},
    {.kind = Label, .name = "Label3", .left = 284, .top = 45, .width = 46, .height = 20,
     .caption = "Bytes", .tabIndex = 9},
    {.kind = ComboBox, .name = "ComboBox2", .left = 94, .top = 157, .width = 280, .height = 22,
     .tabIndex = 10, .listIndex = 0, .accessibleName = "Encodings"},
    {.kind = Label, .name = "Label4", .left = 23, .top = 158, .width = 68, .height = 20,
     .caption = "Encodings", .tabIndex = 11},
}};
// clang-format on

// The run-time style of every control with a caption.
void boldHelvetica11(QWidget* control) {
    platform::setTextFont(control, QStringLiteral("Helvetica"));
    platform::setBold(control, true);
    platform::setTextSize(control, 11);
}

}  // namespace

prefwdw::prefwdw() {
    Layout();
    CreateControls();
    OpenControls();
    open();
}

prefwdw::~prefwdw() = default;

// A movable modal dialog of fixed size with a close box only and no menu
// bar. It is shown without waiting for it: its openers go on at once.
void prefwdw::Layout() {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Preferences"));
    setCentralWidget(new QWidget);
    setFixedSize(kDesignSize);
}

void prefwdw::CreateControls() {
    m_form = std::make_unique<platform::Form>(centralWidget(), kDesignSize);
    _CreateControls0();
}

void prefwdw::_CreateControls0() {
    m_form->create(kControls);
    const platform::Form& f = *m_form;
    PushButton1 = f.get<QPushButton>("PushButton1");
    PushButton2 = f.get<QPushButton>("PushButton2");
    BevelButton1 = f.get<QToolButton>("BevelButton1");
    CheckBox1 = f.get<QCheckBox>("CheckBox1");
    Label1 = f.get<QLabel>("Label1");
    ComboBox1 = f.get<QComboBox>("ComboBox1");
    TextField1 = f.get<QLineEdit>("TextField1");
    Label2 = f.get<QLabel>("Label2");
    Label3 = f.get<QLabel>("Label3");
    ComboBox2 = f.get<QComboBox>("ComboBox2");
    Label4 = f.get<QLabel>("Label4");

    platform::onAction(this, PushButton1, &prefwdw::PushButton1_Action);
    platform::onAction(this, PushButton2, &prefwdw::PushButton2_Action);
    platform::onAction(this, BevelButton1, &prefwdw::BevelButton1_Action);
    connect(this, &Window::closed, this, [this] { ComboBox2_Close(ComboBox2); });
}

// The controls' Open events, in the order of creation, before the window's
// own Open, which selects a row of the list ComboBox2_Open fills.
void prefwdw::OpenControls() {
    PushButton1_Open(PushButton1);
    PushButton1_Open(PushButton2);
    BevelButton1_Open(BevelButton1);
    CheckBox1_Open(CheckBox1);
    Label1_Open(Label1);
    ComboBox1_Open(ComboBox1);
    Label1_Open(Label2);
    Label1_Open(Label3);
    ComboBox2_Open(ComboBox2);
    Label1_Open(Label4);
}

// Both push buttons share this body.
void prefwdw::PushButton1_Open(QPushButton* button) { boldHelvetica11(button); }

void prefwdw::BevelButton1_Open(QToolButton* button) { boldHelvetica11(button); }

void prefwdw::CheckBox1_Open(QCheckBox* box) { boldHelvetica11(box); }

// The four labels share this body.
void prefwdw::Label1_Open(QLabel* label) { boldHelvetica11(label); }

void prefwdw::ComboBox1_Open(QComboBox* box) { platform::setTextSize(box, 12); }

// Row 0 is a separator, so that rows 1 to 97 are the encoding numbers
// themselves. The window's Open selects the row.
void prefwdw::ComboBox2_Open(QComboBox* box) {
    platform::guarded("Err. (pref_popupopn).", [box] {
        platform::setTextSize(box, 12);
        box->clear();
        box->insertSeparator(0);
        for (int row = 1; row <= text::kEncodingRows; ++row)
            box->addItem(QString::fromLatin1(text::encodingRow(row).name));
    });
}

// Emptying the list is no choice: it runs nothing.
void prefwdw::ComboBox2_Close(QComboBox* box) {
    const QSignalBlocker quiet(box);
    box->clear();
}
