#pragma once
// Helpers of the log window's tests: the shared state as the application's
// Open event leaves it, and the window opened and closed as the user does,
// through Window > "Log" and its close box.

#include "app/core/module1.h"
#include "app/mainmenubar.h"
#include "editor/textarea.h"
#include "editor/textarea_testing.h"
#include "log/lgwdw.h"
#include "platform/screen.h"

#include <QAction>
#include <QTest>

namespace log_fixture {

// The start values the log window relies on; both stores empty, logging on.
inline void startState() {
    using namespace Module1;
    newc = true;
    fcs_lg = 0;
    fn_dfsz = 3;
    fn_defs = "System";
    log_kaig = "\r";
    c_lg = true;
    zlsz = 20000;
    Log_hozE.clear();
    Log_hozN.clear();
    sc_wdd = 960;
    tplo1 = 180, lflo1 = 670, wdlo1 = 541, hglo1 = 270;
    platform::setMainScreenSizeOverride(QSize(1920, 1080));
}

// The item in the log window's menus while the window is open, else the
// application's (whose states a window starts with).
inline QAction* menuItem(const char* name) {
    if (lgwdw* window = lgwdw::existing())
        return &MainMenuBar::itemIn(*window, name);
    return MainMenuBar::instance()->item(QLatin1String(name));
}

// Window > "Log", then waits until the window is the active one. Needs an
// App object, which handles that menu item.
inline lgwdw* openLog() {
    menuItem("WindowLog")->trigger();
    lgwdw* window = lgwdw::existing();
    if (window && !QTest::qWaitForWindowActive(window))
        return nullptr;
    return window;
}

inline void closeLog() {
    if (lgwdw* window = lgwdw::existing())
        window->close();
}

// The Font Size items that carry a check mark.
inline QStringList checkedSizes() {
    QStringList checked;
    for (const char* name : {"fsize9", "fsize10", "fsize11", "fsize12", "fsize14", "fsize18"}) {
        if (menuItem(name)->isChecked())
            checked << QLatin1String(name);
    }
    return checked;
}

inline void setCheckedSizes(const QStringList& names) {
    for (const char* name : {"fsize9", "fsize10", "fsize11", "fsize12", "fsize14", "fsize18"}) {
        menuItem(name)->setCheckable(true);
        menuItem(name)->setChecked(names.contains(QLatin1String(name)));
    }
}

// Caret and selection of a page, in positions of its shown text.
inline qint64 caretOf(editor::TextArea* area) {
    return scintillaOf(*area).SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
}
inline qint64 selectionStartOf(editor::TextArea* area) {
    return scintillaOf(*area).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
}
inline qint64 selectionEndOf(editor::TextArea* area) {
    return scintillaOf(*area).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
}

}  // namespace log_fixture
