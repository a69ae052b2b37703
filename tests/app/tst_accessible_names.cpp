// Every control of every window is announced by what it is or says, never
// by its internal name: screen readers and test robots find controls as a
// user does.

#include "app/core/module1.h"
#include "app/mainmenubar.h"
#include "app/windows.h"
#include "atspi_reader.h"
#include "gui_test_main.h"
#include "platform/controls/htmlviewer.h"
#include "platform/window.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <optional>
#include <vector>

namespace {

// A reader of the bus where the accessibility bus says one listens; the
// test fails where it says so and no bridge comes up.
std::optional<AtspiReader> readerIfListening() {
    std::optional<AtspiReader> reader;
    if (qEnvironmentVariableIsSet("VELORIN_A11Y_BUS")) {
        [&] {
            QVERIFY2(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10'000),
                     "no accessibility bridge came up although the accessibility bus says a reader listens");
            reader.emplace();
            QVERIFY2(reader->found(), "the program is not on the accessibility bus");
        }();
    }
    return reader;
}

// The window of that kind, opened with the start values it reads.
platform::Window* openKind(int kind) {
    Module1::sc_wdd = 400;
    Module1::fn_defs = "System";
    return app::instance(app::WindowKind(kind));
}

}  // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void noChildReadsAsNone_data();
    void noChildReadsAsNone();
    void everyMenuItemReachable_data();
    void everyMenuItemReachable();
};

// Each case starts with no window open, whatever the one before left.
void TestAccessibleNames::cleanup() {
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestAccessibleNames::everyControlIsNamed_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("main") << int(app::WindowKind::Main);
    QTest::newRow("viewer") << int(app::WindowKind::Viewer);
    QTest::newRow("log") << int(app::WindowKind::Log);
    QTest::newRow("preferences") << int(app::WindowKind::Preferences);
    QTest::newRow("about") << int(app::WindowKind::About);
}

// Each control is read by the name it was given, as assistive technology
// reads it (a drop-down list too, whose own reading on X11 is its value);
// over the bus too under tests/with_a11y_bus.sh.
void TestAccessibleNames::everyControlIsNamed() {
    QFETCH(int, kind);
    std::optional<AtspiReader> reader = readerIfListening();
    if (QTest::currentTestFailed())
        return;
    platform::Window* window = openKind(kind);
    QVERIFY(window);
    QStringList unnamed;
    // The controls carry their design names; Qt's own parts carry none or
    // one that starts with "qt_".
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control);
        // A text area is a nameless frame around its view, which is read
        // under the area's name.
        if (read->text(QAccessible::Name).isEmpty() && control->focusProxy())
            read = QAccessible::queryAccessibleInterface(control->focusProxy());
        const QString given = control->accessibleName();
        if (given.isEmpty() || given == name || read->text(QAccessible::Name) != given)
            unnamed << name + QLatin1String(": ") + read->text(QAccessible::Name);
        else if (reader && reader->name(AtspiReader::pathOf(read)) != given)
            unnamed << name + QLatin1String(" on the bus: ") + reader->name(AtspiReader::pathOf(read)).value_or("?");
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestAccessibleNames::noChildReadsAsNone_data() { everyControlIsNamed_data(); }

// Every child a window's accessible objects name is there to be read, the
// page views before they have been shown (the main window's on the tab not
// in front) included; over the bus too under tests/with_a11y_bus.sh.
void TestAccessibleNames::noChildReadsAsNone() {
    QFETCH(int, kind);
    std::optional<AtspiReader> reader = readerIfListening();
    if (QTest::currentTestFailed())
        return;
    platform::Window* window = openKind(kind);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QStringList none;
    const auto walk = [&](const QString& when) {
        std::vector<QAccessibleInterface*> holders{QAccessible::queryAccessibleInterface(window)};
        while (!holders.empty()) {
            QAccessibleInterface* holder = holders.back();
            holders.pop_back();
            const QObject* object = holder->object();
            const QString holderName = when + (!object                          ? QString()
                                               : object->objectName().isEmpty() ? object->metaObject()->className()
                                                                                : object->objectName());
            // Below a page view is the page's own tree, which the web
            // engine builds and reads (without the run-time types the
            // sanitizer's checks of a call need): it is looked at only for
            // a child that is none.
            const bool page = qobject_cast<const platform::HtmlViewer*>(object);
            for (int i = 0; i < holder->childCount(); ++i) {
                QAccessibleInterface* child = holder->child(i);
                if (!child || (!page && !child->isValid()))
                    none << QStringLiteral("%1 #%2").arg(holderName).arg(i);
                else if (!page)
                    holders.push_back(child);
            }
            if (!reader)
                continue;
            const std::optional<QStringList> read = reader->children(AtspiReader::pathOf(holder));
            if (!read || read->contains(QLatin1String(AtspiReader::kNullPath)))
                none << holderName + QLatin1String(" on the bus");
        }
    };
    walk(QString());
    // Every page shown once: a page view then has its page.
    for (QTabWidget* pages : window->findChildren<QTabWidget*>()) {
        for (int page = 0; page < pages->count(); ++page)
            pages->setCurrentIndex(page);
        pages->setCurrentIndex(0);
    }
    for (const platform::HtmlViewer* view : window->findChildren<platform::HtmlViewer*>())
        QVERIFY(view->hasPage());
    walk(QStringLiteral("all pages shown, "));
    QVERIFY2(none.isEmpty(), qPrintable(none.join(", ")));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// The windows a step names.
const QHash<QString, app::WindowKind> kKinds{
    {"main", app::WindowKind::Main}, {"viewer", app::WindowKind::Viewer}, {"log", app::WindowKind::Log}};

// The menu items below an accessible menu bar or menu, depth first, as a
// screen reader walks them down and back up: each one's name and text, and
// where it cannot be reached or leads up elsewhere, that too.
void walkItems(QAccessibleInterface* holder, QStringList& items) {
    for (int i = 0; i < holder->childCount(); ++i) {
        QAccessibleInterface* item = holder->child(i);
        if (!item || !item->isValid()) {
            items << QStringLiteral("(no item %1)").arg(i);
            continue;
        }
        const QObject* action = item->object();
        if (!item->parent() || item->parent()->object() != holder->object())
            items << QStringLiteral("(%1 elsewhere)").arg(action->objectName());
        items << action->objectName() + QLatin1Char(' ') + item->text(QAccessible::Name);
        if (item->childCount() != 1)
            continue;
        QAccessibleInterface* menu = item->child(0);
        if (!menu->parent() || menu->parent()->object() != action)
            items << QStringLiteral("(menu of %1 elsewhere)").arg(action->objectName());
        walkItems(menu, items);
    }
}

// The same walk over the bus, from the bridge: each item's text.
void readItems(AtspiReader& reader, const QString& holder, QStringList& items) {
    const std::optional<QStringList> children = reader.children(holder);
    if (!children) {
        items << QStringLiteral("(no answer)");
        return;
    }
    for (int i = 0; i < children->size(); ++i) {
        const QString& item = children->at(i);
        const std::optional<QString> name = reader.name(item);
        if (item == QLatin1String(AtspiReader::kNullPath) || !name) {
            items << QStringLiteral("(no item %1)").arg(i);
            continue;
        }
        if (reader.parent(item) != holder)
            items << QStringLiteral("(%1 elsewhere)").arg(*name);
        items << *name;
        const std::optional<QStringList> menu = reader.children(item);
        if (!menu || menu->size() != 1)
            continue;
        if (reader.parent(menu->first()) != item)
            items << QStringLiteral("(menu of %1 elsewhere)").arg(*name);
        readItems(reader, menu->first(), items);
    }
}

// The program's items as every menu bar shows them: each one's name and
// text, or its text alone.
QStringList programItems(bool named) {
    QStringList items;
    for (const QString& name : MainMenuBar::instance()->itemNames()) {
        const QString text = MainMenuBar::instance()->item(name)->text();
        items << (named ? name + QLatin1Char(' ') + text : text);
    }
    return items;
}

}  // namespace

// However windows came and went, every open window's menu bar shows the
// program's items to a screen reader, each one reached from the menu it
// sits in. The reader looks after every step. Under tests/with_a11y_bus.sh
// the platform's bridge is up meanwhile, and the menus are read over the
// bus too, as a screen reader reads them.
void TestAccessibleNames::everyMenuItemReachable_data() {
    QTest::addColumn<QStringList>("steps");  // "+kind" opens, "-kind" closes
    QTest::newRow("main alone") << QStringList{"+main"};
    QTest::newRow("three windows") << QStringList{"+main", "+viewer", "+log"};
    QTest::newRow("main closed and reopened") << QStringList{"+main", "+viewer", "+log", "-main", "+main"};
    QTest::newRow("log opened first, closed, reopened")
        << QStringList{"+log", "+main", "-log", "+viewer", "+log", "-viewer"};
}

void TestAccessibleNames::everyMenuItemReachable() {
    QFETCH(QStringList, steps);
    std::optional<AtspiReader> reader = readerIfListening();
    if (QTest::currentTestFailed())
        return;
    Module1::sc_wdd = 400;
    Module1::fn_defs = "System";
    const QStringList expected = programItems(true);
    const QStringList texts = programItems(false);
    QCOMPARE(expected.size(), 40);
    for (const QString& step : steps) {
        const app::WindowKind kind = kKinds.value(step.mid(1));
        if (step.startsWith(QLatin1Char('+'))) {
            app::instance(kind)->Show();
        } else {
            app::existing(kind)->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        for (const auto& [name, open] : kKinds.asKeyValueRange()) {
            platform::Window* window = app::existing(open);
            if (!window)
                continue;
            QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window->menuBar());
            QStringList items;
            walkItems(bar, items);
            QVERIFY2(items == expected,
                     qPrintable(QStringLiteral("after %1, %2: %3").arg(step, name, items.join(", "))));
            if (!reader)
                continue;
            QStringList read;
            readItems(*reader, AtspiReader::pathOf(bar), read);
            QVERIFY2(read == texts,
                     qPrintable(QStringLiteral("on the bus after %1, %2: %3").arg(step, name, read.join(", "))));
        }
    }
}

VELORIN_GUI_TEST_MAIN(TestAccessibleNames)
#include "tst_accessible_names.moc"
