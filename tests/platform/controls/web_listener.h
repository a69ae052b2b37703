#pragma once
// A stand-in for the network on 127.0.0.1: answers HTTP requests from a
// table of pages (also as a proxy, where a test makes it one), takes
// WebSocket handshakes, and counts UDP datagrams (what a WebRTC TURN
// allocation sends). It records every request line, so a test can tell what
// a page reached, and every set of credentials it was sent.

#include <QHash>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

class WebListener : public QObject {
public:
    WebListener() {
        m_tcp.listen(QHostAddress::LocalHost);
        m_udp.bind(QHostAddress::LocalHost);
        QObject::connect(&m_tcp, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_tcp.nextPendingConnection())
                serve(socket);
        });
        QObject::connect(&m_udp, &QUdpSocket::readyRead, this, [this] {
            while (m_udp.hasPendingDatagrams()) {
                m_udp.receiveDatagram();
                ++datagrams;
            }
        });
    }

    bool isListening() const { return m_tcp.isListening() && m_udp.state() == QAbstractSocket::BoundState; }
    quint16 tcpPort() const { return m_tcp.serverPort(); }
    quint16 udpPort() const { return m_udp.localPort(); }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(tcpPort()).arg(path); }

    // Paths requested, in order ("/page", "/ws-open", ...), but for the
    // site icon.
    QStringList requests;
    int datagrams = 0;
    // Pages served by path; other paths get 404.
    QHash<QString, QByteArray> pages;
    // Pages that ask for credentials (HTTP basic authentication), by path:
    // each request gets 401 and the page, whatever it carries. A page asked
    // for through the listener as a proxy ("http://host/path") gets 407, the
    // proxy asking.
    QHash<QString, QByteArray> locked;
    // The Authorization or Proxy-Authorization header of each request that
    // had one.
    QList<QByteArray> credentials;

private:
    void serve(QTcpSocket* socket) {
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            const QByteArray head = socket->readAll();
            const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
            if (line.size() < 2)
                return;
            const QString path = QString::fromLatin1(line.at(1));
            if (!path.endsWith(QLatin1String("/favicon.ico")))  // asked for by the engine, not by a page
                requests << path;
            for (const QByteArray& field : head.split('\n')) {
                const QByteArray name = field.left(field.indexOf(':')).toLower();
                if (name == "authorization" || name == "proxy-authorization")
                    credentials << field.mid(name.size() + 1).trimmed();
            }
            const auto page = pages.constFind(path);
            const auto lock = locked.constFind(path);
            if (lock != locked.cend())
                socket->write((path.startsWith(QLatin1String("http:"))
                                   ? QByteArray("HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate")
                                   : QByteArray("HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate")) +
                              ": Basic realm=\"x\"\r\nContent-Type: text/html\r\n\r\n" + *lock);
            else
                socket->write(page == pages.cend() ? QByteArray("HTTP/1.0 404 Not Found\r\n\r\n")
                                                   : "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + *page);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_tcp;
    QUdpSocket m_udp;
};
