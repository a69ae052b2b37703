// Every control of every window is announced by what it is or says, never
// by its internal name: screen readers and test robots find controls as a
// user does.

#include "app/core/module1.h"
#include "app/windows.h"
#include "gui_test_main.h"
#include "platform/window.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

class TestAccessibleNames : public QObject {
    Q_OBJECT
private slots:
    void everyControlIsNamed_data();
    void everyControlIsNamed();
};

void TestAccessibleNames::everyControlIsNamed_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("main") << int(app::WindowKind::Main);
    QTest::newRow("viewer") << int(app::WindowKind::Viewer);
    QTest::newRow("log") << int(app::WindowKind::Log);
    QTest::newRow("preferences") << int(app::WindowKind::Preferences);
    QTest::newRow("about") << int(app::WindowKind::About);
}

void TestAccessibleNames::everyControlIsNamed() {
    QFETCH(int, kind);
    Module1::sc_wdd = 400;
    Module1::fn_defs = "System";
    platform::Window* window = app::instance(app::WindowKind(kind));
    QVERIFY(window);
    QStringList unnamed;
    // The controls carry their design names; Qt's own parts carry none or
    // one that starts with "qt_".
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        if (control->accessibleName().isEmpty() || control->accessibleName() == name)
            unnamed << name;
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

VELORIN_GUI_TEST_MAIN(TestAccessibleNames)
#include "tst_accessible_names.moc"
