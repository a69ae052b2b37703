#pragma once
// main() of a test that opens windows: Qt WebEngine wants shared OpenGL
// contexts before the application object exists, and the shell learns the
// window classes before any window opens, as in the program.

#include "register_windows.h"

#include <QApplication>
#include <QTest>

#define VELORIN_GUI_TEST_MAIN(TestClass)                            \
    int main(int argc, char** argv) {                               \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
        QApplication app(argc, argv);                               \
        registerWindows();                                          \
        TestClass test;                                             \
        return QTest::qExec(&test, argc, argv);                     \
    }
