#pragma once
// Things that stand where the program expects a file but are none: a FIFO,
// a socket, a folder, a device behind a symbolic link. Where the test runs
// as root the devices are its own nodes in its folder, so that a writer
// that replaced them could harm nothing but the test's folder.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <thread>

namespace not_a_file {

// The kinds a table of cases names.
inline const char* const kFifo = "FIFO";
inline const char* const kSocket = "socket";
inline const char* const kFolder = "folder";
inline const char* const kEmptyDevice = "empty device via a link";      // reads nothing
inline const char* const kEndlessDevice = "endless device via a link";  // reads zeros for ever

// One row of a table of cases for each kind, in the column "kind".
inline void addRows(std::initializer_list<const char*> kinds) {
    QTest::addColumn<QString>("kind");
    for (const char* kind : kinds)
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// Makes a thing of that kind at path (whose folder exists; `spare` is a
// folder for a device node). Empty, or what went wrong.
inline QString make(const QString& kind, const QString& path, const QString& spare) {
    const QByteArray name = QFile::encodeName(path);
    const auto failed = [](const char* what) {
        return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
    };
    if (kind == QLatin1String(kFifo))
        return ::mkfifo(name.constData(), 0600) == 0 ? QString() : failed("mkfifo");
    if (kind == QLatin1String(kFolder))
        return ::mkdir(name.constData(), 0700) == 0 ? QString() : failed("mkdir");
    if (kind == QLatin1String(kSocket)) {
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        const bool bound = ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        const QString why = bound ? QString() : failed("bind");
        ::close(listener);  // the socket's name stays
        return why;
    }
    const bool endless = kind == QLatin1String(kEndlessDevice);
    QByteArray device = endless ? "/dev/zero" : "/dev/null";
    if (::geteuid() == 0) {
        device = QFile::encodeName(spare + (endless ? QStringLiteral("/zero") : QStringLiteral("/null")));
        if (::mknod(device.constData(), S_IFCHR | 0666, makedev(1, endless ? 5 : 3)) != 0)
            return failed("mknod");
    }
    return ::symlink(device.constData(), name.constData()) == 0 ? QString() : failed("symlink");
}

// What stands at path, following one link: its kind of file and, for a
// link, where it points. Equal before and after means nothing was touched.
inline QString describe(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0)
        return QStringLiteral("(nothing)");
    QString text = QString::number(status.st_mode & S_IFMT, 8);
    if (S_ISLNK(status.st_mode)) {
        text += QStringLiteral(" -> ") + QFileInfo(path).symLinkTarget();
        if (::stat(name.constData(), &status) == 0)
            text += QLatin1Char(' ') + QString::number(status.st_mode & S_IFMT, 8) + QLatin1Char(' ') +
                    QString::number(status.st_rdev);
    }
    return text;
}

// Where a reader of path might wait for a writer for ever: after the time
// given it opens the FIFO for writing and closes it again, which lets such a
// reader go on, and notes that it had to.
class FifoRelease {
public:
    FifoRelease(const QString& path, std::chrono::milliseconds after)
        : m_thread([this, name = QFile::encodeName(path), after] {
              std::unique_lock lock(m_mutex);
              if (m_done.wait_for(lock, after, [this] { return m_finished; }))
                  return;
              const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (writer >= 0) {
                  m_released = true;
                  ::close(writer);
              }
          }) {}
    ~FifoRelease() { finish(); }
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;

    // True when a reader was waiting and had to be let go.
    bool released() {
        finish();
        return m_released;
    }

private:
    void finish() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::atomic<bool> m_released = false;
    std::thread m_thread;
};

// A thing of a kind in the place of a file, for the scope (its folder made
// first): why() is empty once it is there.
class InPlaceOf {
public:
    InPlaceOf(const QString& kind, const QString& path) : m_path(path) {
        QDir().mkpath(QFileInfo(path).path());
        m_why = make(kind, path, m_devices.path());
        m_before = now();
    }

    QString why() const { return m_why; }
    // Nothing at the path, nor beside the device it may link to, has
    // changed since it was made.
    bool untouched() const { return now() == m_before; }

    // Runs `run`; true when it waited for a writer of the FIFO and had to be
    // let go.
    template <class Run>
    bool waitsForWriter(Run run) const {
        FifoRelease release(m_path, std::chrono::seconds(2));
        run();
        return release.released();
    }

private:
    QString now() const {
        return describe(m_path) + QLatin1Char(' ') +
               QDir(m_devices.path())
                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                   .join(u'/');
    }

    QString m_path;
    QTemporaryDir m_devices;
    QString m_why;
    QString m_before;
};

}  // namespace not_a_file
