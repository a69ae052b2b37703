#include "viewer/windowbrwsr.h"

#include "app/mainmenubar.h"
#include "platform/controls/form.h"

namespace {

// The content area's design size and its smallest size.
constexpr QSize kDesignSize(600, 600);
constexpr QSize kMinimumSize(515, 180);
constexpr QSize kMaximumSize(32000, 32000);

}  // namespace

WindowBRWSR::WindowBRWSR() {
    Layout();
    CreateControls();
    OpenControls();
    open();
}

WindowBRWSR::~WindowBRWSR() = default;

void WindowBRWSR::Layout() {
    MainMenuBar::instance()->installOn(this);
    setWindowTitle(QStringLiteral("HTML Viewer"));
    setContentArea(kDesignSize, kMinimumSize, kMaximumSize);
}

void WindowBRWSR::CreateControls() {
    m_form = std::make_unique<platform::Form>(centralWidget(), kDesignSize);
    _CreateControls0();
    // Files dropped anywhere on the window load too, not only on the page.
    takeDropsOn(centralWidget());
}
