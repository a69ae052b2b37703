#pragma once
// This program's accessible objects as a screen reader reads them: over
// D-Bus, from the platform's bridge, on the session's accessibility bus.
// Only where a bridge is up (on X11 under tests/with_a11y_bus.sh). The
// bridge answers on the user-interface thread, so each call waits for its
// answer in an event loop of its own.

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTest>

#include <optional>

class AtspiReader {
public:
    static constexpr const char* kNullPath = "/org/a11y/atspi/null";

    // Connects to the accessibility bus and finds the one program on it.
    AtspiReader() {
        const QDBusMessage address = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
        if (address.type() != QDBusMessage::ReplyMessage)
            return;
        m_bus = QDBusConnection::connectToBus(address.arguments().value(0).toString(), "atspi_reader");
        // The bridge makes itself known to the registry as it comes up.
        m_found = QTest::qWaitFor([this] {
            const auto apps = children("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root");
            if (apps && apps->size() == 1)
                m_program = apps->first().first;
            return !m_program.isEmpty();
        });
    }
    ~AtspiReader() { QDBusConnection::disconnectFromBus("atspi_reader"); }

    bool found() const { return m_found; }

    // The path under which the bridge serves an accessible object.
    static QString pathOf(QAccessibleInterface* object) {
        return QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(object));
    }

    // The program's objects below the one at `path`: each one's path.
    std::optional<QStringList> children(const QString& path) {
        const auto refs = children(m_program, path);
        if (!refs)
            return std::nullopt;
        QStringList paths;
        for (const auto& [service, child] : *refs)
            paths << child;
        return paths;
    }

    std::optional<QString> name(const QString& path) {
        const auto value = property(path, "Name");
        return value ? std::optional(value->toString()) : std::nullopt;
    }

    // Performs the object's first action (a menu item's or a button's
    // press), as a screen reader does; whether the bridge took it.
    bool press(const QString& path) {
        const auto reply = call(m_program, path, "org.a11y.atspi.Action", "DoAction", {0});
        return reply && reply->arguments().value(0).toBool();
    }

    // The path of the object's parent.
    std::optional<QString> parent(const QString& path) {
        const auto value = property(path, "Parent");
        if (!value)
            return std::nullopt;
        const auto reference = readReference(value->value<QDBusArgument>());
        return reference.second;
    }

private:
    using Reference = std::pair<QString, QString>;  // service, path

    std::optional<QDBusMessage> call(const QString& service, const QString& path, const QString& interface,
                                     const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        // An unanswered call ends in an error after five seconds.
        QDBusPendingCallWatcher pending(m_bus.asyncCall(message, 5000));
        QEventLoop answered;
        QObject::connect(&pending, &QDBusPendingCallWatcher::finished, &answered, &QEventLoop::quit);
        if (!pending.isFinished())
            answered.exec();
        if (pending.isError())
            return std::nullopt;
        return pending.reply();
    }

    std::optional<QList<Reference>> children(const QString& service, const QString& path) {
        const auto reply = call(service, path, "org.a11y.atspi.Accessible", "GetChildren");
        if (!reply)
            return std::nullopt;
        const QDBusArgument list = reply->arguments().value(0).value<QDBusArgument>();
        QList<Reference> references;
        list.beginArray();
        while (!list.atEnd())
            references << readReference(list);
        list.endArray();
        return references;
    }

    std::optional<QVariant> property(const QString& path, const char* name) {
        const auto reply = call(m_program, path, "org.freedesktop.DBus.Properties", "Get",
                                {QStringLiteral("org.a11y.atspi.Accessible"), QString::fromLatin1(name)});
        if (!reply)
            return std::nullopt;
        return reply->arguments().value(0).value<QDBusVariant>().variant();
    }

    static Reference readReference(const QDBusArgument& argument) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        return {service, path.path()};
    }

    QDBusConnection m_bus{QString()};
    QString m_program;
    bool m_found = false;
};
