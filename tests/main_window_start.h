#pragma once
// Opens the live main window in a test with the start values that App's
// Open event gives it in the program.

#include "app/core/module1.h"
#include "mainwindow/window1.h"

#include <QTest>

namespace testsupport {

inline Window1* openMainWindow() {
    Module1::encode_numbr = 78;
    Module1::fn_defs = "System";
    Module1::fn_dfsz = 3;
    Module1::tpw1 = 100;
    Module1::lfw1 = 100;
    Module1::wdhw1 = 538;
    Module1::hgtw1 = 576;
    Module1::sc_wdd = 400;
    Window1* w = Window1::instance();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("main window not exposed");
    return w;
}

}  // namespace testsupport
