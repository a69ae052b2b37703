#include "prefs/prefwdw.h"

#include "app/core/module1.h"

prefwdw::prefwdw() {
    Layout();
    open();
}

prefwdw::~prefwdw() = default;

void prefwdw::Layout() {
    setWindowTitle(QStringLiteral("Preferences"));
    setFixedSize(392, 300);
}

void prefwdw::Event_Open() { setBounds(215, int(Module1::sc_wdd - 196), width(), height()); }
