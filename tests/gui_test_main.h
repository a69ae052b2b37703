#pragma once
// main() of a test that opens windows with web views: Qt WebEngine wants
// shared OpenGL contexts before the application object exists, as the
// program sets them.

#include <QApplication>
#include <QTest>

#define VELORIN_GUI_TEST_MAIN(TestClass)                            \
    int main(int argc, char** argv) {                               \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
        QApplication app(argc, argv);                               \
        TestClass test;                                             \
        return QTest::qExec(&test, argc, argv);                     \
    }
