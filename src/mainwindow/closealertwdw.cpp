#include "mainwindow/closealertwdw.h"

#include "app/core/module1.h"
#include "app/window_bounds.h"
#include "mainwindow/window1.h"
#include "platform/controls/bind.h"
#include "platform/controls/canvas.h"
#include "platform/controls/fonts.h"
#include "platform/controls/form.h"
#include "platform/guards.h"
#include "platform/screen.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

constexpr QSize kDesignSize(351, 117);

using enum platform::Kind;
using enum platform::Lock;

// One row per control, in the order of creation (also the tab order).
// clang-format off
const std::array<platform::DesignRow, 5> kControls = {{
    {.kind = Label, .name = "StaticText1", .left = 83, .top = 17, .width = 254, .height = 46,
     .locks = Left | Top | Right, .font = "Geneva", .size = 10, .bold = true, .tabIndex = 0},
    {.kind = PushButton, .name = "PushButton1", .left = 257, .top = 92, .width = 84, .height = 24,
     .locks = Right | Bottom, .caption = "Save", .font = "Geneva", .size = 10, .bold = true, .tabIndex = 1,
     .defaultButton = true},
    {.kind = PushButton, .name = "PushButton2", .left = 15, .top = 92, .width = 90, .height = 24,
     .locks = Left | Bottom, .caption = "Don't Save", .font = "Geneva", .size = 10, .bold = true, .tabIndex = 2},
    {.kind = PushButton, .name = "PushButton3", .left = 157, .top = 92, .width = 84, .height = 24,
     .locks = Right | Bottom, .caption = "Cancel", .font = "Geneva", .size = 10, .bold = true, .tabIndex = 3,
     .cancel = true},
    {.kind = Canvas, .name = "Canvas1", .left = 18, .top = 14, .width = 52, .height = 52, .locks = 0,
     .tabIndex = 4, .acceptFocus = false},
}};
// clang-format on

// What the dialog shows in a prompt state; states without a row keep the
// design (an empty message and "Save", "Don't Save", "Cancel").
struct Prompt {
    int firstState, lastState;
    const char* message;
    const char* rightCaption;  // nullptr: the three buttons as designed
};
// clang-format off
constexpr Prompt kPrompts[] = {
    {1, 2, "Save changes to TEXT DATA before\r\rclosing the window?", nullptr},
    {3, 4, "Another Task is running now.", "Close"},
    {5, 5, "Another Task is running now.", "Quit"},
};
// clang-format on

void setCaption(QPushButton* button, const char* caption) {
    button->setText(QString::fromUtf8(caption));
    button->setAccessibleName(button->text());
}

}  // namespace

closealertwdw::closealertwdw(Window1& asking) : m_asking(asking) {
    Layout();
    CreateControls();
    PushButton1_Open(PushButton1);
    PushButton1_Open(PushButton2);
    PushButton1_Open(PushButton3);
    // Shown by the creator, which makes it modal first.
    open(false);
}

closealertwdw::~closealertwdw() = default;

void closealertwdw::Layout() {
    // A modal dialog frame without close, minimize or maximize box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Alert"));
    setCentralWidget(new QWidget);
    setFixedSize(kDesignSize);
}

void closealertwdw::CreateControls() {
    m_form = std::make_unique<platform::Form>(centralWidget(), kDesignSize);
    _CreateControls0();
}

void closealertwdw::_CreateControls0() {
    m_form->create(kControls);
    const platform::Form& f = *m_form;
    StaticText1 = f.get<QLabel>("StaticText1");
    PushButton1 = f.get<QPushButton>("PushButton1");
    PushButton2 = f.get<QPushButton>("PushButton2");
    PushButton3 = f.get<QPushButton>("PushButton3");
    Canvas1 = f.get<platform::Canvas>("Canvas1");
    StaticText1->setWordWrap(true);  // several lines, from the top
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    platform::onAction(this, PushButton1, &closealertwdw::PushButton1_Action);
    platform::onAction(this, PushButton2, &closealertwdw::PushButton2_Action);
    platform::onAction(this, PushButton3, &closealertwdw::PushButton3_Action);
    connect(Canvas1, &platform::Canvas::Paint, this,
            platform::whileOpen(this, "Canvas1_Paint", [this](QPainter& g) { Canvas1_Paint(Canvas1, g); }));
}

// Places the dialog by the main screen and words it for the prompt state.
void closealertwdw::Event_Open() {
    platform::guarded("Err. (closealert_opn).", [this] {
        const QSize screen = platform::mainScreenSize();
        setBounds(int(Module1::fromScreenMiddle(screen.height(), 290)),
                  int(Module1::fromScreenMiddle(screen.width(), 290)), Width(), Height());

        const auto state = Module1::clowd_n;
        const auto prompt = std::find_if(std::begin(kPrompts), std::end(kPrompts), [state](const Prompt& p) {
            return state >= p.firstState && state <= p.lastState;
        });
        if (prompt == std::end(kPrompts))
            return;
        if (prompt->rightCaption) {
            PushButton3->hide();
            PushButton1->setDefault(false);
            setCaption(PushButton1, prompt->rightCaption);
            setCaption(PushButton2, "Cancel");
        }
        StaticText1->setText(QString::fromUtf8(prompt->message));
    });
}

// The three buttons share this body.
void closealertwdw::PushButton1_Open(QPushButton* button) {
    platform::setTextFont(button, QStringLiteral("Helvetica"));
    platform::setBold(button, true);
    platform::setTextSize(button, 12);
}

void closealertwdw::PushButton1_Action(QPushButton*) { answer(0, "Err. (closealert_btn3)."); }
void closealertwdw::PushButton2_Action(QPushButton*) { answer(1, "Err. (closealert_btn2)."); }

// The middle button answers nothing; in state 5 the dialog's close then
// counts as "Cancel".
void closealertwdw::PushButton3_Action(QPushButton*) {
    platform::guarded("Err. (closealert_btn1).", [this] { close(); });
}

void closealertwdw::answer(qint64 value, const char* failureText) {
    platform::guarded(failureText, [&] {
        if (Module1::clowd_n == 5) {
            m_asking.rrssll = value;
            m_answered = true;
        }
        close();
    });
}

void closealertwdw::Canvas1_Paint(platform::Canvas* canvas, QPainter& g) {
    const int size = canvas->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, canvas);
    g.drawPixmap(0, 0, canvas->style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, canvas).pixmap(size));
}

// Leaving the prompt without "Quit" or "Cancel" keeps the main window open.
void closealertwdw::Event_Close() {
    platform::guarded("Err. (closealert_close).", [this] {
        if (Module1::clowd_n == 5 && !m_answered)
            m_asking.rrssll = 1;
    });
}
