#include "mainwindow/window1.h"

#include "app/mainmenubar.h"
#include "mainwindow/date_rewrite_task.h"
#include "platform/controls/bind.h"
#include "platform/controls/form.h"

namespace {

// The content area's design size and its smallest size.
constexpr QSize kDesignSize(538, 576);
constexpr QSize kMinimumSize(538, 450);
constexpr QSize kMaximumSize(32000, 32000);

}  // namespace

// The rewrite's hand-back is a queued call, run as a bound handler is.
Window1::Window1()
    : m_rewrite(std::make_unique<window1::DateRewriteTask>(
          platform::whileOpen(this, "Thread1_HandBack", [this](const QString& error) { rewriteFinished(error); }))) {
    Layout();
    CreateControls();
    OpenControls();
    open();
}

Window1::~Window1() = default;

void Window1::Layout() {
    MainMenuBar::instance()->installOn(this);
    setWindowTitle(QStringLiteral("Velorin"));
    setContentArea(kDesignSize, kMinimumSize, kMaximumSize);
}

void Window1::CreateControls() {
    m_form = std::make_unique<platform::Form>(centralWidget(), kDesignSize);
    _CreateControls0();
    _CreateControls1();
}
