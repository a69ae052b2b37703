#include "mainwindow/window1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window1::instance();
    return app.exec();
}
