// The about dialog: its frame and controls, placing it by the main screen,
// the version line and the two buttons.

#include "about/about_dialog.h"

#include "app/app.h"
#include "app/core/module1.h"
#include "app/mainmenubar.h"
#include "app/pictures.h"
#include "editor/textarea.h"
#include "platform/controls/bind.h"
#include "platform/controls/canvas.h"
#include "platform/controls/design.h"
#include "platform/controls/fonts.h"
#include "platform/controls/form.h"
#include "platform/guards.h"
#include "platform/screen.h"
#include "text/encodings.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr QSize kDesignSize(512, 260);
constexpr QRgb kBackground = 0xF0F8FF;

using enum platform::Kind;
using enum platform::Lock;

// One row per control, in the order of creation. The text area reaches one
// pixel past the dialog's top and right edges; the logo lies on the window,
// over the background canvas.
// clang-format off
const std::array<platform::DesignRow, 6> kControls = {{
    {.kind = Canvas, .name = "Canvas1", .left = 0, .top = 0, .width = 512, .height = 260,
     .locks = Left | Top | Right | Bottom, .tabIndex = 0, .acceptFocus = false, .accessibleName = "About Velorin"},
    {.kind = TextArea, .name = "EditField1", .parent = "Canvas1", .left = 212, .top = -1, .width = 301, .height = 205,
     .locks = Left | Top | Right | Bottom, .font = "Geneva", .size = 9, .backColor = 0xFFFFFF, .tabIndex = 0,
     .hideSelection = true, .scrollbarVertical = true, .accessibleName = "About text", .make = editor::TextArea::make},
    {.kind = BevelButton, .name = "BevelButton2", .parent = "Canvas1", .left = 11, .top = 215, .width = 114,
     .height = 34, .locks = Left | Bottom, .caption = "HomePage", .font = "Helvetica", .size = 9, .bold = true,
     .backColor = 0xE9E9E9, .tabIndex = 2, .acceptFocus = false, .picture = Pictures::neticon3},
    {.kind = BevelButton, .name = "BevelButton1", .parent = "Canvas1", .left = 406, .top = 219, .width = 90,
     .height = 24, .locks = Right | Bottom, .caption = "Close", .font = "Helvetica", .size = 9, .bold = true,
     .backColor = 0xE9E9E9, .tabIndex = 3, .acceptFocus = false},
    {.kind = Canvas, .name = "Canvas3", .parent = "Canvas1", .left = 188, .top = 219, .width = 194, .height = 30,
     .locks = Left | Bottom, .tabIndex = 4, .acceptFocus = false, .accessibleName = "Version"},
    {.kind = Canvas, .name = "Canvas2", .left = 0, .top = 0, .width = 206, .height = 204, .locks = 0,
     .tabIndex = 1, .acceptFocus = false, .picture = Pictures::chibi_iconyou_edt_bookmark2_200x200,
     .accessibleName = "Velorin logo"},
}};
// clang-format on

const QString kHelvetica = QStringLiteral("Helvetica");

}  // namespace

QByteArray about_dialog::aboutText() {
    const QByteArray rule(75, '-');
    const QByteArray lines[] = {
        "Velorin v1.02",
        "",
        "Thanks for all your feedback! (^^)",
        rule,
        "If you have any questions or comments?",
        "please e-mail me!",
        "e-mail : contact@velorin.app",
        rule,
        "Copyright (C) 2012-2016 Astrevale. All rights reserved.",
        "Astrevale : ",
        App::HomePage.toLatin1(),
        rule,
        "special thanks to:",
        "",
        "",
        "",
        rule,
    };
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

about_dialog::about_dialog() {
    Layout();
    CreateControls();
    OpenControls();
    open();
}

about_dialog::~about_dialog() = default;

// A pale blue window of fixed size with close and minimise boxes and no
// menu bar.
void about_dialog::Layout() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral(" About Velorin"));
    auto* content = new QWidget;
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, QColor(kBackground));
    content->setPalette(palette);
    content->setAutoFillBackground(true);
    setCentralWidget(content);
    setFixedSize(kDesignSize);
}

void about_dialog::CreateControls() {
    m_form = std::make_unique<platform::Form>(centralWidget(), kDesignSize);
    _CreateControls0();
}

void about_dialog::_CreateControls0() {
    m_form->create(kControls);
    const platform::Form& f = *m_form;
    Canvas1 = f.get<platform::Canvas>("Canvas1");
    EditField1 = f.get<editor::TextArea>("EditField1");
    BevelButton2 = f.get<QToolButton>("BevelButton2");
    BevelButton1 = f.get<QToolButton>("BevelButton1");
    Canvas3 = f.get<platform::Canvas>("Canvas3");
    Canvas2 = f.get<platform::Canvas>("Canvas2");
    // The text is the design value: read, scrolled and selected, never edited.
    EditField1->setBytes(aboutText(), text::kSystemDefaultRow);
    EditField1->setReadOnly(true);

    platform::onAction(this, BevelButton2, &about_dialog::BevelButton2_Action);
    platform::onAction(this, BevelButton1, &about_dialog::BevelButton1_Action);
    connect(Canvas3, &platform::Canvas::Paint, this, [this](QPainter& g) { Canvas3_Paint(Canvas3, g); });
}

// The controls' Open events, in the order of creation.
void about_dialog::OpenControls() {
    EditField1_Open(EditField1);
    BevelButton2_Open(BevelButton2);
    BevelButton2_Open(BevelButton1);
    Canvas3_Open(Canvas3);
}

// Half the main screen's height less 146 (never above 200) and 180 left of
// its middle.
void about_dialog::Event_Open() {
    platform::guarded("Err. (about_dialog).", [this] {
        const int screenHeight = platform::mainScreenSize().height();
        const auto top = std::max<Module1::Integer>(200, Module1::Integer(std::trunc(screenHeight * 0.5 - 146)));
        setBounds(int(top), int(Module1::sc_wdd - 180), Width(), Height());
        Module1::newabut = false;
    });
}

// Lets go of the logo and the built version text; the painted copy stays.
void about_dialog::Event_Close() {
    Canvas1->setBackdrop(QPixmap());
    Canvas2->setBackdrop(QPixmap());
    vrifo.clear();
    Module1::newabut = true;
    MainMenuBar::instance()->enableMenuItems();
}

void about_dialog::EditField1_Open(editor::TextArea* area) {
    platform::setTextFont(area, kHelvetica);
    platform::setTextSize(area, 10);
}

// Both buttons share this body.
void about_dialog::BevelButton2_Open(QToolButton* button) {
    platform::setTextFont(button, kHelvetica);
    platform::setBold(button, true);
    platform::setTextSize(button, 11);
}

void about_dialog::BevelButton2_Action(QToolButton*) { platform::ShowURL(App::HomePage); }

void about_dialog::BevelButton1_Action(QToolButton*) {
    close();
    MainMenuBar::instance()->enableMenuItems();
}

// The version line is fixed text: the same on every system.
void about_dialog::Canvas3_Open(platform::Canvas*) {
    vrifo = QStringLiteral(" Velorin v1.02") + QChar(13) + QStringLiteral(" Windows 7");
    s_u = vrifo;
}

// Grey 12-point Helvetica, the first line's baseline at (2, 10); a carriage
// return starts the next line.
void about_dialog::Canvas3_Paint(platform::Canvas*, QPainter& g) {
    g.setPen(QColor(107, 107, 107));
    g.setFont(platform::runtimeFont(kHelvetica, 12, false));
    const qreal lineSpacing = QFontMetricsF(g.font()).lineSpacing();
    qreal baseline = 10;
    for (const QString& line : s_u.split(QChar(13))) {
        g.drawText(QPointF(2, baseline), line);
        baseline += lineSpacing;
    }
}
