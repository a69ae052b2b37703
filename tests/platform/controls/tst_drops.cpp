// A control that takes drops tells the drag's source what became of its
// data: a drop taken is a copy, one refused is refused, so that a source
// offering a move (as Qt's own drags and those of most editors and file
// managers do) never deletes what was dragged: a control whose handler
// takes drops, and one that takes them by itself (a line edit). Offscreen
// the drag's events are sent to the control; on X11 a real drag goes from
// another widget of this process to the control, the mouse moved by the X
// server.

#include "platform/controls/events.h"
#include "platform/drop_events.h"
#include "platform/real_input.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

// A drag from `from` to the middle of `to`, with the left button held by the
// X server, as a user drags; what the source is told, none where the
// pointer did not get there.
std::optional<Qt::DropAction> dragWithTheMouse(QWidget* from, QWidget* to, std::unique_ptr<QMimeData> data,
                                               Qt::DropActions offered) {
    if (!xdotool(QStringList{"mousemove", "--sync"} + xdotoolPoint(from->mapToGlobal(from->rect().center())) +
                 QStringList{"mousedown", "1"}) ||
        !QTest::qWaitFor([] { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); }, 5000))
        return std::nullopt;
    QDrag drag(from);
    drag.setMimeData(data.release());
    // The first timer to run inside the drag's loop: the drag is under way,
    // the pointer its own, and the pointer moves on to the target and drops.
    bool came = false;
    QTimer::singleShot(0, &drag, [&] { came = dropWithTheMouse(to, to->rect().center()); });
    const Qt::DropAction told = drag.exec(offered);  // proposes a move where offered
    if (!came)
        return std::nullopt;
    return told;
}

}  // namespace

class TestDrops : public QObject {
    Q_OBJECT
private slots:
    void sourceKeepsItsData_data();
    void sourceKeepsItsData();
};

void TestDrops::sourceKeepsItsData_data() {
    QTest::addColumn<QString>("control");  // "handler": a handler's, for text; "field": a line edit's own
    QTest::addColumn<bool>("file");        // the drag carries a file, not text
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<bool>("takes");  // the handler's answer
    QTest::addColumn<int>("handled");
    QTest::addColumn<Qt::DropAction>("told");
    const Qt::DropActions copyOrMove = Qt::CopyAction | Qt::MoveAction;
    const Qt::DropActions move = Qt::MoveAction;
    // clang-format off
    QTest::newRow("taken")                  << "handler" << false << copyOrMove << true  << 1 << Qt::CopyAction;
    QTest::newRow("refused by the handler") << "handler" << false << copyOrMove << false << 1 << Qt::IgnoreAction;
    QTest::newRow("of no kind it takes")    << "handler" << true  << copyOrMove << true  << 0 << Qt::IgnoreAction;
    QTest::newRow("copy only, taken")       << "handler" << false << Qt::DropActions(Qt::CopyAction) << true << 1
                                            << Qt::CopyAction;
    QTest::newRow("move only")              << "handler" << false << move       << true  << 0 << Qt::IgnoreAction;
    QTest::newRow("text on a field")        << "field"   << false << copyOrMove << true  << 0 << Qt::CopyAction;
    QTest::newRow("a file on a field")      << "field"   << true  << copyOrMove << true  << 0 << Qt::IgnoreAction;
    QTest::newRow("move only, on a field")  << "field"   << false << move       << true  << 0 << Qt::IgnoreAction;
    // clang-format on
}

void TestDrops::sourceKeepsItsData() {
    QFETCH(QString, control);
    QFETCH(bool, file);
    QFETCH(Qt::DropActions, offered);
    QFETCH(bool, takes);
    QFETCH(int, handled);
    QFETCH(Qt::DropAction, told);
    QWidget window;
    window.resize(400, 200);
    QLabel source(QStringLiteral("dragged text"), &window);
    source.setGeometry(10, 10, 150, 100);
    QLabel label(&window);
    QLineEdit field(&window);
    QWidget& target = control == "field" ? static_cast<QWidget&>(field) : label;
    target.setGeometry(200, 10, 150, 100);
    int ran = 0;
    if (control == "field") {
        platform::takeDropsAsCopies(&field);
    } else {
        platform::onDrop(&label, platform::DropKinds{.text = true, .file = [](const QString&) { return false; }},
                         [&](const QMimeData&) {
                             ++ran;
                             return takes;
                         });
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto data = std::make_unique<QMimeData>();
    if (file)
        data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/dragged.html"))});
    else
        data->setText(QStringLiteral("dragged text"));
    if (noRealInput().isEmpty()) {
        const std::optional<Qt::DropAction> dragged = dragWithTheMouse(&source, &target, std::move(data), offered);
        QVERIFY2(dragged, "the drag never came to the control");
        QCOMPARE(*dragged, told);
    } else {
        QCOMPARE(sendDrop(&target, data.get(), target.rect().center(), offered), told);
    }
    QCOMPARE(ran, handled);
    QCOMPARE(field.text(), QString(control == "field" && told == Qt::CopyAction ? "dragged text" : ""));
}

QTEST_MAIN(TestDrops)
#include "tst_drops.moc"
