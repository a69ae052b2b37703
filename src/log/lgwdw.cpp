/*
 * Builds the log window in its constructor, creating the controls before their Open handlers fill
 * them, and looks up its two pages by index.
 */
#include "log/lgwdw.h"

#include "app/mainmenubar.h"
#include "platform/controls/form.h"

#include <QWidget>

#include <stdexcept>

namespace {

// The content area's design size, and the sizes it keeps within.
constexpr QSize kDesignSize(541, 270);
constexpr QSize kMinimumSize(370, 150);
constexpr QSize kMaximumSize(3200, 3200);

}  // namespace

lgwdw::lgwdw() {
    Layout();
    CreateControls();
    OpenControls();
    open();
}

// Defined here because the header only forward-declares platform::Form, and unique_ptr needs the
// complete type to delete it.
lgwdw::~lgwdw() = default;

void lgwdw::Layout() {
    MainMenuBar::instance()->installOn(this);
    setWindowTitle(QStringLiteral("Log"));
    setContentArea(kDesignSize, kMinimumSize, kMaximumSize);
}

void lgwdw::CreateControls() {
    m_form = std::make_unique<platform::Form>(centralWidget(), kDesignSize);
    _CreateControls0();
}

LogPage& lgwdw::page(Module1::Integer index) {
    // Keeps the lookup inside the two-element array: index 2 throws instead of reading past its
    // end.
    if (index != 0 && index != 1)
        throw std::out_of_range("the log window has pages 0 and 1 only");
    return *m_pages[index];
}
