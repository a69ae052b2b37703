// At exit every window still there is deleted once, with the widgets it
// owns: windows it owns and hidden top-level widgets of its own (as the
// text area's view for caret moves) go with it, and are not touched again.

#include "app/windows.h"
#include "platform/window.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

class TestWindows : public QObject {
    Q_OBJECT
private slots:
    void deleteWindowsTakesEachOnce();
};

void TestWindows::deleteWindowsTakesEachOnce() {
    QList<QPointer<QWidget>> made;
    for (int k = 0; k < 4; ++k) {
        auto* window = new platform::Window;
        made.append(window);
        made.append(new platform::Window(window));  // a window owned by another
        for (int hidden = 0; hidden < 8; ++hidden) {
            auto* widget = new QWidget(window, Qt::Window);  // never shown
            made.append(widget);
        }
    }
    app::deleteWindows();
    for (const QPointer<QWidget>& widget : made)
        QVERIFY(widget.isNull());
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
