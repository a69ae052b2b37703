#include "mainwindow/window1.h"

#include "app/module1.h"

#include <QThread>
#include <QCoreApplication>

QPointer<Window1> Window1::instance_;

Window1* Window1::instance() {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (!instance_)
        new Window1;
    return instance_;
}

Window1* Window1::existing() { return instance_; }

Window1::Window1() {
    instance_ = this;  // found from the start of construction
    Layout();
    CreateControls();
    open();
}

Window1::~Window1() {
    if (instance_ == this)
        instance_ = nullptr;
}

void Window1::Layout() {
    setWindowTitle(QStringLiteral("Velorin"));
    resize(538, 576);
    setMinimumSize(538, 450);
}

void Window1::CreateControls() {}

void Window1::Event_Open() {
    setBounds(int(Module1::tpw1), int(Module1::lfw1), int(Module1::wdhw1), int(Module1::hgtw1));
    Module1::rrn = false;
    Module1::neww = false;
}

bool Window1::Event_CancelClose() { return false; }

void Window1::Event_Close() {
    Module1::tpw1 = Top();
    Module1::lfw1 = Left();
    Module1::wdhw1 = Width();
    Module1::hgtw1 = Height();
    Module1::rrn = false;
    Module1::neww = true;
    instance_ = nullptr;  // gone once its Close event ends
}
